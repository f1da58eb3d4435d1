#pragma once
// How a class describes itself. In the class:
//
//   class LevelManager : public uw::Component {
//       UW_COMPONENT(LevelManager)
//   public:
//       std::vector<uw::Ref<uw::GameObject>> Players;
//       void LevelCheck();
//       uw::Sequence PlayerSponing();
//   };
//
// and beside it, in the .cpp, in the order of the fields:
//
//   UW_DESCRIBE(LevelManager, uw::Component) {
//       d.field("Players", &LevelManager::Players)
//        .op("LevelCheck", &LevelManager::LevelCheck)
//        .seq("PlayerSponing", &LevelManager::PlayerSponing);
//   }
//
// Plain records (UW_RECORD) describe themselves the same way and can be
// fields (and array elements) of components. Singletons add
// `d.singleton(&Class::instance_ptr)`.

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Sequence.h"
#include "platform/core/TypeInfo.h"

namespace uw {

struct NoBase {};

namespace detail {

template <class T>
struct is_ref : std::false_type {};
template <class T>
struct is_ref<Ref<T>> : std::true_type {
    using target = T;
};
template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {
    using element = T;
};
template <class T>
concept Described = requires {
    T::static_type();
};

std::string wrong_kind(const Value& v, const char* wanted);

}  // namespace detail

template <class T>
const TypeDesc& desc_of();

namespace detail {

template <class T>
TypeDesc make_desc() {
    TypeDesc d;
    using K = TypeDesc::Kind;
    if constexpr (std::is_same_v<T, bool>) {
        d.kind = K::Bool;
        d.name = "bool";
        d.get = [](const void* p) { return Value(*static_cast<const bool*>(p)); };
        d.set = [](void* p, const Value& v) -> std::string {
            if (v.kind() != ValueKind::Bool) return wrong_kind(v, "bool");
            *static_cast<bool*>(p) = v.as_bool();
            return {};
        };
    } else if constexpr (std::is_enum_v<T> || std::is_same_v<T, int32_t>) {
        d.kind = K::Int;
        d.name = "int";
        d.get = [](const void* p) { return Value(static_cast<int32_t>(*static_cast<const T*>(p))); };
        d.set = [](void* p, const Value& v) -> std::string {
            if (v.kind() != ValueKind::Int) return wrong_kind(v, "int");
            *static_cast<T*>(p) = static_cast<T>(v.as_int());
            return {};
        };
    } else if constexpr (std::is_same_v<T, float>) {
        d.kind = K::Float;
        d.name = "float";
        d.get = [](const void* p) { return Value(*static_cast<const float*>(p)); };
        d.set = [](void* p, const Value& v) -> std::string {
            if (!v.is_number()) return wrong_kind(v, "float");
            *static_cast<float*>(p) = v.as_float();
            return {};
        };
    } else if constexpr (std::is_same_v<T, std::string>) {
        d.kind = K::Text;
        d.name = "text";
        d.get = [](const void* p) { return Value(*static_cast<const std::string*>(p)); };
        d.set = [](void* p, const Value& v) -> std::string {
            if (v.is_none()) {
                static_cast<std::string*>(p)->clear();
                return {};
            }
            if (v.kind() != ValueKind::Text) return wrong_kind(v, "text");
            *static_cast<std::string*>(p) = v.as_text();
            return {};
        };
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        d.kind = K::OptText;
        d.name = "text";
        d.get = [](const void* p) {
            auto& o = *static_cast<const std::optional<std::string>*>(p);
            return o ? Value(*o) : Value();
        };
        d.set = [](void* p, const Value& v) -> std::string {
            auto& o = *static_cast<std::optional<std::string>*>(p);
            if (v.is_none()) {
                o.reset();
                return {};
            }
            if (v.kind() != ValueKind::Text) return wrong_kind(v, "text");
            o = v.as_text();
            return {};
        };
    } else if constexpr (std::is_same_v<T, Vec2>) {
        d.kind = K::Vec2;
        d.name = "Vector2";
        d.get = [](const void* p) { return Value(*static_cast<const Vec2*>(p)); };
        d.set = [](void* p, const Value& v) -> std::string {
            if (v.kind() != ValueKind::Vec2) return wrong_kind(v, "Vector2");
            *static_cast<Vec2*>(p) = v.as_vec2();
            return {};
        };
    } else if constexpr (std::is_same_v<T, Vec3>) {
        d.kind = K::Vec3;
        d.name = "Vector3";
        d.get = [](const void* p) { return Value(*static_cast<const Vec3*>(p)); };
        d.set = [](void* p, const Value& v) -> std::string {
            if (v.kind() != ValueKind::Vec3) return wrong_kind(v, "Vector3");
            *static_cast<Vec3*>(p) = v.as_vec3();
            return {};
        };
    } else if constexpr (is_ref<T>::value) {
        using Target = typename is_ref<T>::target;
        d.kind = K::Ref;
        d.name = Target::static_type_name();
        d.ref_target = &Target::static_type;
        d.get = [](const void* p) { return Value(*static_cast<const T*>(p)); };
        d.set = [](void* p, const Value& v) -> std::string {
            auto& r = *static_cast<T*>(p);
            if (v.is_none()) {
                r.reset();
                return {};
            }
            if (v.kind() != ValueKind::Object) return wrong_kind(v, Target::static_type_name());
            Object* o = coerce_object(v.as_object(), Target::static_type());
            if (!o) return std::string("no ") + Target::static_type_name() + " on that object";
            r = T(static_cast<Target*>(o));
            return {};
        };
    } else if constexpr (is_vector<T>::value) {
        using E = typename is_vector<T>::element;
        d.kind = K::Array;
        d.element = &desc_of<E>();
        d.name = d.element->name + "[]";
        d.size = [](const void* p) { return static_cast<const T*>(p)->size(); };
        d.clear = [](void* p) { static_cast<T*>(p)->clear(); };
        d.element_at = [](void* p, size_t i) -> void* {
            auto& vec = *static_cast<T*>(p);
            if constexpr (std::is_same_v<E, bool>) {
                (void)vec;
                (void)i;
                return nullptr;  // std::vector<bool> has no addressable elements
            } else {
                return i < vec.size() ? static_cast<void*>(&vec[i]) : nullptr;
            }
        };
    } else if constexpr (Described<T>) {
        d.kind = K::Record;
        d.name = T::static_type_name();
        d.record = &T::static_type;
    } else {
        static_assert(sizeof(T) == 0, "this field type cannot be described");
    }
    return d;
}

template <class A>
using plain_t = std::remove_cvref_t<A>;
template <class... A>
struct first_arg {
    using type = void;
};
template <class A>
struct first_arg<A> {
    using type = plain_t<A>;
};
template <class... A>
using first_t = typename first_arg<A...>::type;

template <class A>
constexpr ValueKind param_kind() {
    using P = plain_t<A>;
    if constexpr (std::is_same_v<P, bool>)
        return ValueKind::Bool;
    else if constexpr (std::is_same_v<P, int32_t> || std::is_enum_v<P>)
        return ValueKind::Int;
    else if constexpr (std::is_same_v<P, float>)
        return ValueKind::Float;
    else if constexpr (std::is_same_v<P, std::string>)
        return ValueKind::Text;
    else if constexpr (is_ref<P>::value || std::is_pointer_v<P>)
        return ValueKind::Object;
    else
        static_assert(sizeof(P) == 0, "operation arguments are int, float, bool, text or object");
}

template <class A>
std::string param_name() {
    using P = plain_t<A>;
    if constexpr (std::is_same_v<P, bool>)
        return "bool";
    else if constexpr (std::is_same_v<P, int32_t> || std::is_enum_v<P>)
        return "int";
    else if constexpr (std::is_same_v<P, float>)
        return "float";
    else if constexpr (std::is_same_v<P, std::string>)
        return "text";
    else if constexpr (is_ref<P>::value)
        return is_ref<P>::target::static_type_name();
    else
        return std::remove_pointer_t<P>::static_type_name();
}

// Converts an argument; returns what was wrong, or empty.
template <class A>
std::string convert_arg(const Value& v, std::optional<plain_t<A>>& out) {
    using P = plain_t<A>;
    if constexpr (std::is_same_v<P, bool>) {
        if (v.kind() != ValueKind::Bool) return wrong_kind(v, "bool");
        out = v.as_bool();
    } else if constexpr (std::is_same_v<P, int32_t> || std::is_enum_v<P>) {
        if (v.kind() != ValueKind::Int) return wrong_kind(v, "int");
        out = static_cast<P>(v.as_int());
    } else if constexpr (std::is_same_v<P, float>) {
        if (!v.is_number()) return wrong_kind(v, "float");
        out = v.as_float();
    } else if constexpr (std::is_same_v<P, std::string>) {
        if (v.kind() != ValueKind::Text) return wrong_kind(v, "text");
        out = v.as_text();
    } else if constexpr (is_ref<P>::value || std::is_pointer_v<P>) {
        using Target =
            std::conditional_t<is_ref<P>::value, typename is_ref<P>::target, std::remove_pointer_t<P>>;
        if (v.is_none()) {
            out = P(nullptr);
            return {};
        }
        if (v.kind() != ValueKind::Object) return wrong_kind(v, Target::static_type_name());
        Object* o = coerce_object(v.as_object(), Target::static_type());
        if (!o) return std::string("no ") + Target::static_type_name() + " on that object";
        out = P(static_cast<Target*>(o));
    }
    return {};
}

template <class R>
Value to_value(R&& r) {
    using P = plain_t<R>;
    if constexpr (std::is_same_v<P, int32_t> || std::is_same_v<P, bool> || std::is_same_v<P, float> ||
                  std::is_same_v<P, std::string> || is_ref<P>::value)
        return Value(r);
    else if constexpr (std::is_enum_v<P>)
        return Value(static_cast<int32_t>(r));
    else
        return Value();
}

template <class T>
const TypeInfo* base_info() {
    if constexpr (std::is_same_v<T, NoBase>)
        return nullptr;
    else
        return &T::static_type();
}

}  // namespace detail

template <class T>
const TypeDesc& desc_of() {
    static const TypeDesc d = detail::make_desc<T>();
    return d;
}

template <class T>
class Describe {
public:
    explicit Describe(TypeInfo& info) : info_(info) {}

    template <class C, class M>
    Describe& field(const char* name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        FieldInfo f;
        f.name = name;
        f.type = &desc_of<M>();
        f.address = [member](void* owner) -> void* { return &(static_cast<T*>(owner)->*member); };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    template <class M>
    Describe& static_field(const char* name, M* ptr) {
        FieldInfo f;
        f.name = name;
        f.type = &desc_of<M>();
        f.address = [ptr](void*) -> void* { return ptr; };
        f.is_static = true;
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A value behind accessors: `get(T&)` returns it, `set(T&, value)`
    // writes it (omit for read-only).
    template <class V, class Get, class Set>
    Describe& property(const char* name, Get get, Set set) {
        FieldInfo f = make_property<V>(name, get);
        f.setter = [set](void* owner, const Value& v) -> std::string {
            V tmp{};
            if (auto err = desc_of<V>().set(&tmp, v); !err.empty()) return err;
            set(*static_cast<T*>(owner), std::move(tmp));
            return {};
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    template <class V, class Get>
    Describe& property(const char* name, Get get) {
        info_.fields.push_back(make_property<V>(name, get));
        return *this;
    }

    template <class C, class R, class... A>
    Describe& op(const char* name, R (C::*fn)(A...)) {
        return op_impl<C, R, A...>(name, fn);
    }
    template <class C, class R, class... A>
    Describe& op(const char* name, R (C::*fn)(A...) const) {
        return op_impl<C, R, A...>(name, fn);
    }

    template <class C, class... A>
    Describe& seq(const char* name, Sequence (C::*fn)(A...)) {
        static_assert(std::is_base_of_v<C, T>);
        static_assert(sizeof...(A) <= 1, "named sequences take at most one argument");
        SequenceInfo s;
        s.name = name;
        if constexpr (sizeof...(A) == 1) {
            s.param = detail::param_kind<A...>();
            s.param_type = detail::param_name<A...>();
        }
        s.make = [fn](void* owner, const Value& arg, std::optional<Sequence>& out) -> std::string {
            T& self = *static_cast<T*>(owner);
            if constexpr (sizeof...(A) == 0) {
                (void)arg;
                out.emplace((self.*fn)());
            } else {
                std::optional<detail::first_t<A...>> a;
                if (auto err = detail::convert_arg<A...>(arg, a); !err.empty()) return err;
                out.emplace((self.*fn)(*a));
            }
            return {};
        };
        info_.sequences.push_back(std::move(s));
        return *this;
    }

    Describe& display(const char* field_name) {
        info_.display_field = field_name;
        return *this;
    }
    Describe& singleton(T& (*instance)()) {
        info_.category = TypeCategory::Singleton;
        static T& (*fn)() = instance;
        info_.singleton = []() -> void* { return &fn(); };
        return *this;
    }

private:
    template <class C, class R, class... A, class F>
    Describe& op_impl(const char* name, F fn) {
        static_assert(std::is_base_of_v<C, T>);
        static_assert(sizeof...(A) <= 1, "operations take at most one argument");
        OperationInfo o;
        o.name = name;
        if constexpr (sizeof...(A) == 1) {
            o.param = detail::param_kind<A...>();
            o.param_type = detail::param_name<A...>();
        }
        o.call = [fn](void* owner, const Value& arg, Value* result) -> std::string {
            T& self = *static_cast<T*>(owner);
            if constexpr (sizeof...(A) == 0) {
                (void)arg;
                if constexpr (std::is_void_v<R>)
                    (self.*fn)();
                else if (result)
                    *result = detail::to_value((self.*fn)());
                else
                    (void)(self.*fn)();
            } else {
                std::optional<detail::first_t<A...>> a;
                if (auto err = detail::convert_arg<A...>(arg, a); !err.empty()) return err;
                if constexpr (std::is_void_v<R>)
                    (self.*fn)(*a);
                else if (result)
                    *result = detail::to_value((self.*fn)(*a));
                else
                    (void)(self.*fn)(*a);
            }
            return {};
        };
        info_.operations.push_back(std::move(o));
        return *this;
    }
    template <class V, class Get>
    static FieldInfo make_property(const char* name, Get get) {
        FieldInfo f;
        f.name = name;
        f.type = &desc_of<V>();
        f.getter = [get](void* owner) -> Value {
            const V v = get(*static_cast<T*>(owner));
            return desc_of<V>().get(&v);
        };
        return f;
    }
    TypeInfo& info_;
};

namespace detail {

template <class T, class Base>
const TypeInfo& build_type(const char* name, void (*describe)(Describe<T>&)) {
    auto* info = new TypeInfo();  // lives for the process, like the class
    info->name = name;
    info->base = base_info<Base>();
    if constexpr (std::is_base_of_v<Component, T>) {
        info->category = TypeCategory::Component;
        info->has_frame_step = !std::is_same_v<decltype(&T::on_frame), void (Component::*)()>;
        info->has_physics_step = !std::is_same_v<decltype(&T::on_physics_step), void (Component::*)()>;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            info->add_to = [](GameObject& go) -> Component* { return &go.add_component<T>(); };
    } else if constexpr (std::is_base_of_v<Object, T>) {
        info->category = TypeCategory::Object;
    } else {
        info->category = TypeCategory::Record;
    }
    Describe<T> d(*info);
    describe(d);
    TypeRegistry::add(info);
    return *info;
}

}  // namespace detail

}  // namespace uw

// In a component's class body. Leaves the access at public.
#define UW_COMPONENT(Class)                                               \
public:                                                                   \
    static const ::uw::TypeInfo& static_type();                           \
    static const char* static_type_name() { return #Class; }              \
    const ::uw::TypeInfo& type() const override { return static_type(); } \
    static void describe(::uw::Describe<Class>& d);

// In a plain record's or singleton's class body. Leaves the access at public.
#define UW_RECORD(Class)                                     \
public:                                                      \
    static const ::uw::TypeInfo& static_type();              \
    static const char* static_type_name() { return #Class; } \
    static void describe(::uw::Describe<Class>& d);

// Beside the class, followed by the body of the description using `d`.
#define UW_DESCRIBE(Class, Base)                                                                             \
    const ::uw::TypeInfo& Class::static_type() {                                                             \
        static const ::uw::TypeInfo& info = ::uw::detail::build_type<Class, Base>(#Class, &Class::describe); \
        return info;                                                                                         \
    }                                                                                                        \
    void Class::describe([[maybe_unused]] ::uw::Describe<Class>& d)
