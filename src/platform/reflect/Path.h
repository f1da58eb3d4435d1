#pragma once
// Reference paths: a value of a described object reached by a path of
// fields and indices (".Levels[2].Objective"), read and written through
// the objects' descriptions. Scenarios, bindings and inspection use them.

#include <string>
#include <string_view>

#include "platform/core/TypeInfo.h"
#include "platform/core/Value.h"

namespace uw {

// A place a value lives in, found by a reference path: a stored value
// (address and type) or a property of an owner.
struct Place {
    void* address = nullptr;
    const TypeDesc* type = nullptr;
    void* owner = nullptr;
    const FieldInfo* property = nullptr;
    std::string path;  // for messages

    Value get() const;                      // scalars, handles; records and arrays read as none
    std::string set(const Value& v) const;  // empty or what was wrong
    // For handles and whole objects: the object the place refers to.
    Object* object() const;
};

// Resolves `rest` (".field", "[i]", ".field[i].field" ...) starting at
// `owner` of type `type`. Returns an empty text or what was wrong. Fields a
// component does not have are looked up on its scene object too, so
// `LevelManager.Timer.active` reaches the object of the text element.
std::string resolve_path(void* owner, const TypeInfo& type, std::string_view rest, Place& out);

}  // namespace uw
