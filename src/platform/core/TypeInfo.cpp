#include "platform/core/TypeInfo.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace uw {

const FieldInfo* TypeInfo::find_field(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::find_operation(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& o : t->operations)
            if (o.name == n) return &o;
    return nullptr;
}

const SequenceInfo* TypeInfo::find_sequence(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& s : t->sequences)
            if (s.name == n) return &s;
    return nullptr;
}

bool TypeInfo::is_a(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

bool TypeInfo::is_named(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t->name == n) return true;
    return false;
}

Component* component_named(const GameObject& go, std::string_view type_name) {
    for (const auto& c : go.components())
        if (c->type().is_named(type_name)) return c.get();
    return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::all_fields() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->base) chain.push_back(t);
    std::vector<const FieldInfo*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const auto& f : (*it)->fields) out.push_back(&f);
    return out;
}

namespace {
std::map<std::string, const TypeInfo*, std::less<>>& registry() {
    static std::map<std::string, const TypeInfo*, std::less<>> r;
    return r;
}
}  // namespace

void TypeRegistry::add(const TypeInfo* t) { registry()[t->name] = t; }

const TypeInfo* TypeRegistry::find(std::string_view name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() {
    std::vector<const TypeInfo*> out;
    for (auto& [_, t] : registry()) out.push_back(t);
    return out;
}

namespace detail {

Object* coerce_object(Object* o, const TypeInfo& target) {
    if (!o) return nullptr;
    if (o->type().is_a(target)) return o;
    GameObject* go = dynamic_cast<GameObject*>(o);
    if (!go)
        if (auto* c = dynamic_cast<Component*>(o)) go = &c->game_object();
    if (!go) return nullptr;
    if (&target == &GameObject::static_type()) return go;
    if (target.category == TypeCategory::Component) return go->get_component(target);
    return nullptr;
}

}  // namespace detail

}  // namespace uw

namespace uw::detail {
std::string wrong_kind(const Value& v, const char* wanted) {
    return std::string("expected a ") + wanted + ", got " + kind_name(v.kind()) +
           (v.is_none() ? "" : " " + v.to_text());
}
}  // namespace uw::detail
