#include "platform/core/Sequence.h"

#include <exception>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace uw {

// Kept rather than rethrown from here: the sequence then ends at its final
// suspend point like any finished one, and the scheduler hands the failure
// to the engine's guarded runner.
void Sequence::promise_type::unhandled_exception() {
    Engine::current().scheduler().keep_failure(std::current_exception());
}

Sequence& Sequence::operator=(Sequence&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Sequence::~Sequence() {
    if (h_) h_.destroy();
}

bool SequenceHandle::running() const {
    Engine* e = Engine::current_or_null();
    return e && e->scheduler().running(slot_, gen_);
}

void SequenceHandle::await_suspend(Sequence::Handle h) const {
    Engine::current().scheduler().wait_sequence(h.promise().record, *this);
}

void Wait::await_suspend(Sequence::Handle h) const {
    Engine::current().scheduler().wait(h.promise().record, kind, seconds);
}

void GameWait::await_suspend(Sequence::Handle h) const {
    Engine::current().scheduler().wait_game(h.promise().record, h.promise().gen, seconds);
}

bool WaitLoad::await_ready() const noexcept { return !load || load->ended(); }

void WaitLoad::await_suspend(Sequence::Handle h) const {
    Engine::current().scheduler().wait_load(h.promise().record, load);
}

}  // namespace uw
