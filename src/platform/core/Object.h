#pragma once
// Scene things (objects and components) and the handles that refer to them.
//
// A handle never dangles: every live scene thing owns a slot in one table,
// and a handle is the slot's index plus the generation it was made for.
// Destroying the thing bumps the generation, so every handle to it, wherever
// it is kept (a field, a static, a list), reads as none from then on.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace uw {

class TypeInfo;

class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    uint32_t handle_index() const { return slot_; }
    uint32_t handle_generation() const;
    // Makes every handle to this thing read as none at once, before its
    // memory goes (the engine frees destroyed things at the end of the frame).
    void invalidate_handles();
    bool handles_valid() const { return slot_ != 0; }
    // The description of the concrete class (fields, operations, sequences).
    virtual const TypeInfo& type() const = 0;
    // The scene object's name (a component answers with its object's).
    virtual const std::string& name() const = 0;
    static const char* static_type_name() { return "Object"; }

private:
    uint32_t slot_;
};

namespace detail {
struct HandleSlot {
    Object* ptr = nullptr;
    uint32_t generation = 1;
    uint32_t next_free = 0;
};
// The one table of live scene things. The engine is single-threaded.
class HandleTable {
public:
    static uint32_t acquire(Object* obj);
    static void release(uint32_t index);
    static Object* resolve(uint32_t slot, uint32_t generation) {
        auto& slots = table();
        if (slot >= slots.size()) return nullptr;
        const HandleSlot& s = slots[slot];
        return s.generation == generation ? s.ptr : nullptr;
    }
    static uint32_t generation(uint32_t slot) { return table()[slot].generation; }
    static size_t live_count();

private:
    static std::vector<HandleSlot>& table();
};
}  // namespace detail

// Thrown when game code goes through a handle that reads as none. The
// engine's guarded runner catches it (like anything else a callback throws)
// and logs the missing reference as an error, so broken scene wiring skips a
// step instead of crashing the game.
struct MissingReference : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void throw_missing_reference(const char* type_name);

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {  // NOLINT: a handle is made from a live pointer implicitly
        if (p) {
            index_ = p->handle_index();
            generation_ = p->handle_generation();
        }
    }
    Ref(T& p) : Ref(&p) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& o) : Ref(o.get()) {}  // NOLINT

    T* get() const {
        if (generation_ == 0) return nullptr;
        return static_cast<T*>(detail::HandleTable::resolve(index_, generation_));
    }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return &deref(); }
    T& operator*() const { return deref(); }
    T& deref() const {
        T* p = get();
        if (!p) throw_missing_reference(T::static_type_name());
        return *p;
    }
    bool is_none() const { return get() == nullptr; }
    // Two handles are equal when they name the same thing; two handles
    // that both read as none are equal.
    template <class U>
    bool operator==(const Ref<U>& o) const {
        const void* a = get();
        const void* b = o.get();
        return a == b;
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { *this = Ref(); }

    uint32_t raw_index() const { return index_; }
    uint32_t raw_generation() const { return generation_; }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace uw
