/*
 * Reads a Value's variant back as a number, an object or text, and formats numbers on their own.
 * The conversions branch on kind(), which is just the index of the alternative held in v_, so
 * ValueKind and the variant's type list must keep the same order. to_text() hands floats to
 * format_float(), while format_padded() stands apart and serves whole numbers.
 */
#include "platform/core/Value.h"

#include <charconv>
#include <cmath>

namespace uw {

const char* kind_name(ValueKind k) {
    switch (k) {
        case ValueKind::None:
            return "none";
        case ValueKind::Bool:
            return "bool";
        case ValueKind::Int:
            return "int";
        case ValueKind::Float:
            return "float";
        case ValueKind::Text:
            return "text";
        case ValueKind::Object:
            return "object";
        case ValueKind::Vec2:
            return "Vector2";
        case ValueKind::Vec3:
            return "Vector3";
    }
    return "?";
}

float Value::as_float() const {
    // An Int beyond 2^24 can be rounded on the way: 16777217 reads as 16777216. Kinds other than
    // Int and Float throw std::bad_variant_access below.
    if (kind() == ValueKind::Int) return static_cast<float>(std::get<int32_t>(v_));
    return std::get<float>(v_);
}

Object* Value::as_object() const {
    // A wrong kind gives null here rather than the exception std::get would throw.
    if (kind() != ValueKind::Object) return nullptr;
    return std::get<Ref<Object>>(v_).get();
}

std::string Value::to_text() const {
    switch (kind()) {
        case ValueKind::None:
            return "none";
        case ValueKind::Bool:
            return as_bool() ? "true" : "false";
        case ValueKind::Int:
            return std::to_string(as_int());
        case ValueKind::Float:
            return format_float(std::get<float>(v_));
        case ValueKind::Text:
            return as_text();
        case ValueKind::Object: {
            Object* o = as_object();
            return o ? o->name() : "none";
        }
        case ValueKind::Vec2:
            return uw::to_text(as_vec2());
        case ValueKind::Vec3:
            return uw::to_text(as_vec3());
    }
    return {};
}

std::string format_padded(int64_t value, int digits) {
    // Through unsigned so that the most negative value has a magnitude too.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string d = std::to_string(magnitude);
    if (static_cast<int>(d.size()) < digits) d.insert(0, static_cast<size_t>(digits) - d.size(), '0');
    return value < 0 ? "-" + d : d;
}

std::string format_float(float f) {
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    // Without a precision argument to_chars picks the shortest digits that read back equal. It
    // writes no terminator, so res.ptr marks the end.
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, res.ptr);
}

}  // namespace uw
