#pragma once
// Descriptions of the engine's and the game's classes: their public fields,
// named operations and named sequences, by the names the game uses. One
// description serves button wiring, delayed calls, messages by name,
// scenarios and inspection. Classes fill theirs with `Describe<T>`
// (Describe.h).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Value.h"

namespace uw {

class Component;
class GameObject;
class TypeInfo;
class Sequence;

// How a C++ value type reads and writes as a Value.
struct TypeDesc {
    enum class Kind { Bool, Int, Float, Text, OptText, Vec2, Vec3, Quat, Ref, Array, Record };
    Kind kind = Kind::Int;
    std::string name;                           // "int", "float", "Text", "Level_Data[]"
    const TypeInfo& (*ref_target)() = nullptr;  // Ref<T>: T's description
    const TypeDesc* element = nullptr;          // Array
    const TypeInfo& (*record)() = nullptr;      // Record
    Value (*get)(const void* at) = nullptr;     // scalars and handles
    // Writes `v`; returns an empty text or what was wrong.
    std::string (*set)(void* at, const Value& v) = nullptr;
    size_t (*size)(const void* at) = nullptr;  // Array
    void* (*element_at)(void* at, size_t i) = nullptr;
    void (*clear)(void* at) = nullptr;  // Array: leaves it empty
};

struct FieldInfo {
    std::string name;
    const TypeDesc* type = nullptr;
    // A stored field has an address inside its owner; a property (a value
    // behind accessors, or an engine sub-field such as `.active`) has a
    // getter and maybe a setter instead.
    std::function<void*(void* owner)> address;
    std::function<Value(void* owner)> getter;
    std::function<std::string(void* owner, const Value&)> setter;
    bool is_static = false;  // owner is ignored

    bool is_property() const { return !address; }
    bool writable() const { return address || setter; }
};

struct OperationInfo {
    std::string name;
    ValueKind param = ValueKind::None;  // None: takes no argument
    std::string param_type;             // as the game declares it, for messages
    // Calls the operation; returns an empty text or what was wrong (an
    // argument of the wrong kind). The result, if any, goes to `result`.
    std::function<std::string(void* owner, const Value& arg, Value* result)> call;
};

struct SequenceInfo {
    std::string name;
    ValueKind param = ValueKind::None;
    std::string param_type;
    std::function<std::string(void* owner, const Value& arg, std::optional<Sequence>& out)> make;
};

enum class TypeCategory { Object, Component, Record, Singleton };

class TypeInfo {
public:
    std::string name;
    const TypeInfo* base = nullptr;
    TypeCategory category = TypeCategory::Record;
    std::vector<FieldInfo> fields;  // own fields, in declaration order
    std::vector<OperationInfo> operations;
    std::vector<SequenceInfo> sequences;
    // The field a whole value of this type reads as in scenarios ("text" of
    // a text element, "fillAmount" of an image); empty: read by name.
    std::string display_field;
    void* (*singleton)() = nullptr;  // Singleton: the one instance
    // Components: whether the class has a frame step or a physics step, so
    // the engine only dispatches to those that do.
    bool has_frame_step = false;
    bool has_physics_step = false;
    class Component* (*add_to)(class GameObject& go) = nullptr;

    const FieldInfo* find_field(std::string_view n) const;
    const OperationInfo* find_operation(std::string_view n) const;
    const SequenceInfo* find_sequence(std::string_view n) const;
    bool is_a(const TypeInfo& other) const;
    // Whether this type or one of its bases is called `n`.
    bool is_named(std::string_view n) const;
    // Every field, the base class's first.
    std::vector<const FieldInfo*> all_fields() const;
};

// Every described class, by name.
class TypeRegistry {
public:
    static void add(const TypeInfo* t);
    static const TypeInfo* find(std::string_view name);
    static std::vector<const TypeInfo*> all();
};

// The first component of `go` whose type, or a base of it, is called
// `type_name`: how scene data and scripts name a component, whether or not
// its type has been looked up before. Null when there is none.
Component* component_named(const GameObject& go, std::string_view type_name);

namespace detail {
// Converts an object to what a handle of `target` can hold: the object
// itself if it is one, the first component of that type on a scene object,
// or the scene object of a component. Null when nothing fits.
Object* coerce_object(Object* o, const TypeInfo& target);
}  // namespace detail

}  // namespace uw
