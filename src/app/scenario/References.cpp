// References in a script: components by type, objects by path, fields and
// the values a script writes into them.
#include "app/scenario/ScriptRunner.h"

#include <string>
#include <string_view>

#include "platform/view/Camera.h"

namespace scenario {

uw::Value display_value(const uw::Value& v) {
    if (v.kind() != uw::ValueKind::Object) return v;
    uw::Object* o = v.as_object();
    if (!o) return {};
    for (const uw::TypeInfo* t = &o->type(); t; t = t->base) {
        if (t->display_field.empty()) continue;
        uw::Place p;
        if (uw::resolve_path(o, o->type(), "." + t->display_field, p).empty()) return p.get();
        break;
    }
    return uw::Value(o->name());
}

// The holder of a field named `name` on a scene object: the object itself,
// or the first of its components that has such a field, so that
// `Canvas/Title.anchoredPosition` and `LevelManager.Timer.anchoredPosition`
// reach the interface rectangle beside a text.
void field_holder(uw::GameObject& go, const std::string& name, void*& owner, const uw::TypeInfo*& type) {
    owner = &go;
    type = &uw::GameObject::static_type();
    if (type->find_field(name)) return;
    for (const auto& c : go.components()) {
        if (!c->type().find_field(name)) continue;
        owner = c.get();
        type = &c->type();
        return;
    }
}

std::string first_field(const std::string& rest) {
    std::string first;
    for (size_t i = 1; i < rest.size() && rest[0] == '.' && rest[i] != '.' && rest[i] != '['; ++i)
        first += rest[i];
    return first;
}

namespace {

// Whether an object is on show, or, in a scene built and not yet
// activated, will be: it and every one above it active by their own flags.
bool shows(const uw::GameObject& o, bool setting_up) {
    if (!setting_up) return o.active_in_hierarchy();
    for (const uw::GameObject* p = &o; p; p = p->parent())
        if (!p->active_self()) return false;
    return true;
}

// The first component that is a `type_name` on `o`, else under it, in
// scene order.
uw::Component* component_under(const uw::GameObject& o, const std::string& type_name) {
    if (uw::Component* c = uw::component_named(o, type_name)) return c;
    for (const uw::GameObject* ch : o.children())
        if (uw::Component* c = component_under(*ch, type_name)) return c;
    return nullptr;
}

}  // namespace

uw::GameObject* ScriptRunner::find_path(const std::string& path) const {
    uw::Scene* scene = engine_->active_scene();
    return scene ? scene->find_path(path) : nullptr;
}

std::string ScriptRunner::component_on(const std::string& path, const std::string& type_name,
                                       uw::Component*& out) {
    uw::GameObject* go = find_path(path);
    if (!go) return "no object '" + path + "' in the active scene";
    out = component_under(*go, type_name);
    if (!out) return path + " has no " + type_name + ", nor has anything under it";
    return {};
}

std::string ScriptRunner::find_owner(const std::string& type_name, const std::string& rest, Owner& out) {
    if (uw::Scene* scene = engine_->active_scene()) {
        const bool setting_up = building_;
        for (bool active_pass : {true, false}) {
            uw::Component* found = nullptr;
            scene->for_each_object([&](uw::GameObject* o) {
                if (found || shows(*o, setting_up) != active_pass) return;
                for (const auto& c : o->components())
                    if (!found && c->type().is_named(type_name)) found = c.get();
            });
            if (found) {
                out.ptr = found;
                out.type = &found->type();
                return {};
            }
        }
    }
    const uw::TypeInfo* t = uw::TypeRegistry::find(type_name);
    if (!t) return "no component or singleton named " + type_name;
    out.type = t;
    if (t->category == uw::TypeCategory::Singleton && t->singleton) {
        out.ptr = t->singleton();
        return {};
    }
    // A static field needs no instance.
    std::string first;
    for (size_t i = 1; i < rest.size() && rest[0] == '.' && rest[i] != '.' && rest[i] != '['; ++i)
        first += rest[i];
    const uw::FieldInfo* f = t->find_field(first);
    if (f && f->is_static) return {};
    return "no " + type_name + " in the active scene";
}

bool ScriptRunner::looks_like_ref(const std::string& word) {
    const size_t cut = word.find_first_of(".[");
    if (cut == std::string::npos || cut == 0) return false;
    const std::string head = word.substr(0, cut);
    if (const size_t colon = head.rfind(':'); colon != std::string::npos && colon > 0)
        return find_path(head.substr(0, colon)) != nullptr;
    if (head.find('/') == std::string::npos) {
        if (uw::TypeRegistry::find(head)) return true;
        Owner o;
        if (find_owner(head, word.substr(cut), o).empty()) return true;
    }
    return find_path(head) != nullptr;
}

std::string ScriptRunner::resolve_ref(const std::string& ref, uw::Place& out) {
    const size_t cut = ref.find_first_of(".[");
    if (cut == std::string::npos || cut == 0 || cut + 1 >= ref.size())
        return "'" + ref + "' is not a field reference (TYPE.field)";
    const std::string head = ref.substr(0, cut), rest = ref.substr(cut);
    // PATH:Type.field: the field of that component of the object (or of the
    // first one under it).
    if (const size_t colon = head.rfind(':'); colon != std::string::npos && colon > 0) {
        uw::Component* c = nullptr;
        if (auto err = component_on(head.substr(0, colon), head.substr(colon + 1), c); !err.empty())
            return err;
        if (auto e = uw::resolve_path(c, c->type(), rest, out); !e.empty()) return ref + ": " + e;
        return {};
    }
    Owner o;
    std::string err =
        head.find('/') == std::string::npos ? find_owner(head, rest, o) : "no object '" + head + "'";
    if (err.empty()) {
        const std::string e = uw::resolve_path(o.ptr, *o.type, rest, out);
        if (e.empty()) return {};
        // The last field may belong to another component of the object the
        // rest of the reference leads to.
        const size_t dot = rest.rfind('.');
        if (dot != std::string::npos && dot > 0 && rest.find_first_of(".[]", dot + 1) == std::string::npos) {
            uw::Place prefix;
            if (uw::resolve_path(o.ptr, *o.type, rest.substr(0, dot), prefix).empty()) {
                auto* go = static_cast<uw::GameObject*>(
                    uw::detail::coerce_object(prefix.object(), uw::GameObject::static_type()));
                void* owner = nullptr;
                const uw::TypeInfo* type = nullptr;
                if (go) field_holder(*go, rest.substr(dot + 1), owner, type);
                if (go && uw::resolve_path(owner, *type, rest.substr(dot), out).empty()) return {};
            }
        }
        return ref + ": " + e;
    }
    // An object by its path, then a field of the object or of one of its
    // components.
    uw::GameObject* go = find_path(head);
    if (!go) return err;
    void* owner = nullptr;
    const uw::TypeInfo* type = nullptr;
    field_holder(*go, first_field(rest), owner, type);
    if (auto e = uw::resolve_path(owner, *type, rest, out); !e.empty()) return ref + ": " + e;
    return {};
}

std::string ScriptRunner::resolve_object(const std::string& word, uw::Object*& out) {
    out = nullptr;
    if (looks_like_ref(word)) {
        uw::Place p;
        if (auto err = resolve_ref(word, p); !err.empty()) return err;
        const uw::Value v = p.get();
        if (v.kind() != uw::ValueKind::Object && !(p.type && p.type->kind == uw::TypeDesc::Kind::Ref))
            return word + " is not an object";
        out = v.as_object();
        if (!out) return word + " is none";
        return {};
    }
    uw::GameObject* go = find_path(word);
    if (!go) return "no object '" + word + "' in the active scene";
    out = go;
    return {};
}

std::string ScriptRunner::to_value(const Literal& l, bool wants_text, bool wants_object, uw::Value& out) {
    using K = Literal::Kind;
    switch (l.kind) {
        case K::None:
            out = uw::Value();
            return {};
        case K::Bool:
            out = uw::Value(l.boolean);
            return {};
        case K::Int:
            out = uw::Value(static_cast<int32_t>(l.integer));
            return {};
        case K::Float:
            out = uw::Value(l.number);
            return {};
        case K::EmptyList:
            return "[] is a list: it can only be written into a list field";
        case K::Vector:
            out = l.dims == 2 ? uw::Value(uw::Vec2{l.vec[0], l.vec[1]})
                              : uw::Value(uw::Vec3{l.vec[0], l.vec[1], l.vec[2]});
            return {};
        case K::Text:
            if (!wants_object) {
                out = uw::Value(l.text);
                return {};
            }
            [[fallthrough]];
        case K::Word: {
            if (wants_text) {
                out = uw::Value(l.text);
                return {};
            }
            uw::Object* o = nullptr;
            if (auto err = resolve_object(l.text, o); !err.empty()) return err;
            out = uw::Value(o);
            return {};
        }
    }
    return {};
}

}  // namespace scenario
