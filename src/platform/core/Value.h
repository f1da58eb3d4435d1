#pragma once
// A loosely typed value: what crosses the boundary between the engine's
// descriptions and the outside (operation arguments, messages, scenario
// steps, field reads and writes).

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/core/Object.h"
#include "platform/math/Math.h"

namespace uw {

enum class ValueKind { None, Bool, Int, Float, Text, Object, Vec2, Vec3 };

const char* kind_name(ValueKind k);

class Value {
public:
    Value() = default;
    Value(bool b) : v_(b) {}                        // NOLINT
    Value(int32_t i) : v_(i) {}                     // NOLINT
    Value(float f) : v_(f) {}                       // NOLINT
    Value(double d) : v_(static_cast<float>(d)) {}  // NOLINT
    Value(std::string s) : v_(std::move(s)) {}      // NOLINT
    Value(const char* s) : v_(std::string(s)) {}    // NOLINT
    Value(Vec2 v) : v_(v) {}                        // NOLINT
    Value(Vec3 v) : v_(v) {}                        // NOLINT
    Value(Object* o) : v_(Ref<Object>(o)) {}        // NOLINT
    template <class T>
    Value(const Ref<T>& r) : v_(Ref<Object>(r.get())) {}  // NOLINT
    static Value none() { return {}; }

    ValueKind kind() const { return static_cast<ValueKind>(v_.index()); }
    bool is_none() const { return kind() == ValueKind::None; }
    bool is_number() const { return kind() == ValueKind::Int || kind() == ValueKind::Float; }

    bool as_bool() const { return std::get<bool>(v_); }
    int32_t as_int() const { return std::get<int32_t>(v_); }
    float as_float() const;  // an int reads as a float too
    const std::string& as_text() const { return std::get<std::string>(v_); }
    Object* as_object() const;  // none when the value is none
    Vec2 as_vec2() const { return std::get<Vec2>(v_); }
    Vec3 as_vec3() const { return std::get<Vec3>(v_); }

    // How the value reads in diagnostics and scenario output: numbers in
    // their shortest exact form, texts as they are, objects by name.
    std::string to_text() const;

private:
    std::variant<std::monostate, bool, int32_t, float, std::string, Ref<Object>, Vec2, Vec3> v_;
};

// Shortest decimal text that reads back as the same float ("0.5", "100",
// "0.1"), the way the game prints its numbers.
std::string format_float(float f);

// A whole number with at least `digits` digits, zeros in front and the sign
// before them: 5 -> "05", -5 -> "-05", 123 -> "123" (the "{0:00}" of the
// game's texts).
std::string format_padded(int64_t value, int digits = 2);

}  // namespace uw
