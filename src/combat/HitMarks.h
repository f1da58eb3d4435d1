#pragma once
// What the player's shots have left on a character, kept beside its
// health: a head shot already counted, and a hit taken while auto-aim was
// on (which spends an auto-aim charge when the body goes). Neither is ever
// cleared. The game's rules put it there at the first hit that needs it.

#include "platform/core/Describe.h"

class HitMarks : public uw::Component {
    UW_COMPONENT(HitMarks)
public:
    bool headhitt = false;
    bool autoaimhit = false;

    // The marks on this object, made on first use.
    static HitMarks& On(uw::GameObject& o);
    // Unmarked when there are none.
    static const HitMarks* Find(const uw::GameObject& o) { return o.get_component<HitMarks>(); }
};
