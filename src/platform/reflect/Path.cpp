#include "platform/reflect/Path.h"

#include <charconv>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace uw {

Value Place::get() const {
    if (property) return property->getter ? property->getter(owner) : Value();
    if (type) return type->get ? type->get(address) : Value();
    if (owner) return Value(static_cast<Object*>(owner));
    return {};
}

std::string Place::set(const Value& v) const {
    if (property) {
        if (!property->setter) return path + " cannot be written";
        return property->setter(owner, v);
    }
    if (type) {
        if (!type->set) return path + " is a " + type->name + " and cannot be written as a whole";
        return type->set(address, v);
    }
    return path + " is an object and cannot be written";
}

Object* Place::object() const {
    if (property || type) return get().as_object();
    return static_cast<Object*>(owner);
}

namespace {

// One step of a path: a field name or an index.
struct Segment {
    bool is_index = false;
    std::string name;
    size_t index = 0;
};

std::string split(std::string_view rest, std::vector<Segment>& out) {
    size_t i = 0;
    while (i < rest.size()) {
        if (rest[i] == '.') {
            size_t j = i + 1;
            while (j < rest.size() && rest[j] != '.' && rest[j] != '[') ++j;
            if (j == i + 1) return "empty field name in '" + std::string(rest) + "'";
            out.push_back({false, std::string(rest.substr(i + 1, j - i - 1)), 0});
            i = j;
        } else if (rest[i] == '[') {
            const size_t close = rest.find(']', i);
            if (close == std::string_view::npos) return "missing ']' in '" + std::string(rest) + "'";
            size_t idx = 0;
            auto num = rest.substr(i + 1, close - i - 1);
            auto res = std::from_chars(num.data(), num.data() + num.size(), idx);
            if (num.empty() || res.ec != std::errc() || res.ptr != num.data() + num.size())
                return "bad index '" + std::string(num) + "'";
            out.push_back({true, {}, idx});
            i = close + 1;
        } else {
            return "unexpected '" + std::string(1, rest[i]) + "' in '" + std::string(rest) + "'";
        }
    }
    return {};
}

}  // namespace

std::string resolve_path(void* owner, const TypeInfo& type, std::string_view rest, Place& out) {
    std::vector<Segment> segs;
    if (auto err = split(rest, segs); !err.empty()) return err;

    Place cur;
    cur.owner = owner;
    cur.path = type.name;
    const TypeInfo* cur_type = &type;  // the type of the thing `cur` is inside of, when whole

    for (const Segment& s : segs) {
        if (s.is_index) {
            if (!cur.type || cur.type->kind != TypeDesc::Kind::Array) return cur.path + " is not an array";
            const size_t n = cur.type->size(cur.address);
            void* at = cur.type->element_at(cur.address, s.index);
            if (!at)
                return cur.path + "[" + std::to_string(s.index) + "] is out of range (" + std::to_string(n) +
                       " elements)";
            Place next;
            next.address = at;
            next.type = cur.type->element;
            next.path = cur.path + "[" + std::to_string(s.index) + "]";
            cur = next;
            continue;
        }
        // A field: find what holds it.
        void* holder = nullptr;
        const TypeInfo* holder_type = nullptr;
        if (cur.property || (cur.type && cur.type->kind == TypeDesc::Kind::Ref)) {
            Object* o = cur.object();
            if (!o) return cur.path + " is none";
            holder = o;
            holder_type = &o->type();
        } else if (cur.type && cur.type->kind == TypeDesc::Kind::Record) {
            holder = cur.address;
            holder_type = &cur.type->record();
        } else if (!cur.type && !cur.property) {
            holder = cur.owner;
            holder_type = cur_type;
        } else {
            return cur.path + " is a " + cur.type->name + " and has no field '" + s.name + "'";
        }
        const FieldInfo* f = holder_type->find_field(s.name);
        const std::string asked_type = holder_type->name;
        if (!f && holder_type->category == TypeCategory::Component) {
            // Engine sub-fields of the component's scene object.
            auto* comp = static_cast<Component*>(static_cast<Object*>(holder));
            holder = &comp->game_object();
            holder_type = &GameObject::static_type();
            f = holder_type->find_field(s.name);
        }
        if (!f) return "no field '" + s.name + "' on " + asked_type;
        Place next;
        next.path = cur.path + "." + s.name;
        if (f->is_property()) {
            next.owner = holder;
            next.property = f;
        } else {
            next.address = f->address(holder);
            next.type = f->type;
        }
        cur = next;
        cur_type = nullptr;
    }
    out = cur;
    return {};
}

}  // namespace uw
