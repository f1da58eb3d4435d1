/*
 * Keeps the slots behind object handles: constructing an Object takes one, and
 * invalidate_handles() or the destructor gives it back with its generation raised, so older
 * handles stop matching. Freed slots form a list through next_free, the last freed being reused
 * first.
 */
#include "platform/core/Object.h"

namespace uw {

namespace detail {

std::vector<HandleSlot>& HandleTable::table() {
    // Slot 0 is never handed out, so a zeroed handle is always none.
    static std::vector<HandleSlot> slots(1);
    return slots;
}

namespace {
uint32_t& free_head() {
    static uint32_t head = 0;
    return head;
}
size_t& live() {
    static size_t n = 0;
    return n;
}
}  // namespace

uint32_t HandleTable::acquire(Object* obj) {
    auto& slots = table();
    uint32_t& head = free_head();
    uint32_t index;
    // 0 marks the end of the free list, which works because slot 0 is never released.
    if (head != 0) {
        index = head;
        head = slots[index].next_free;
    } else {
        index = static_cast<uint32_t>(slots.size());
        // Growing may move the whole table, so a reference to a slot must not be held across an
        // acquire.
        slots.emplace_back();
    }
    slots[index].ptr = obj;
    slots[index].next_free = 0;
    ++live();
    return index;
}

void HandleTable::release(uint32_t index) {
    auto& slots = table();
    HandleSlot& s = slots[index];
    s.ptr = nullptr;
    // Generation 0 is reserved for "never made"; skip it on wrap-around.
    if (++s.generation == 0) s.generation = 1;
    s.next_free = free_head();
    free_head() = index;
    --live();
}

size_t HandleTable::live_count() { return live(); }

}  // namespace detail

Object::Object() : slot_(detail::HandleTable::acquire(this)) {}
Object::~Object() { invalidate_handles(); }
void Object::invalidate_handles() {
    // Handles may be invalidated well before the destructor runs; without this check the slot
    // would enter the free list twice.
    if (slot_ == 0) return;
    detail::HandleTable::release(slot_);
    slot_ = 0;
}
uint32_t Object::handle_generation() const { return slot_ == 0 ? 0 : detail::HandleTable::generation(slot_); }

void throw_missing_reference(const char* type_name) {
    throw MissingReference(std::string("missing reference to a ") + type_name);
}

}  // namespace uw
