#pragma once
// Where real-time play takes its time from. A player's game runs on the
// wall clock. A test that drives the program in a pseudo-terminal runs it
// on a clock of its own instead, so that it takes what its frames take
// rather than the seconds they stand for, and sees every screen it asks
// for: it names a descriptor in UNDERWORLD_CLOCK_FD and writes a line
// "SECONDS KEYS" for each stretch of time to pass. Once KEYS keys and
// clicks in all have come in from the terminal (it waits for them a few
// seconds at most), the game runs SECONDS of its time and draws, and the
// end of that screen is marked in the terminal's output with
// "ESC ] 7777 ; N BEL", N counting the stretches from 1, which terminals
// pass over. The end of that input ends play.

#include <memory>
#include <string>
#include <vector>

#include "app/terminal/Terminal.h"

namespace terminal {

class PlayClock {
public:
    virtual ~PlayClock() = default;

    // The clock the environment asks for: the wall clock, which looks at
    // the terminal every `poll_ms`, or the driven one, which steps at most
    // `step` seconds at a time. None, with `error` set, when
    // UNDERWORLD_CLOCK_FD is not an open descriptor.
    static std::unique_ptr<PlayClock> make(int poll_ms, double step, std::string& error);

    // The terminal's events until the next step of time.
    virtual std::vector<TerminalEvent> wait(Terminal& terminal) = 0;
    // The seconds play has run.
    virtual double now() const = 0;
    // Whether the screen must be drawn now, whatever its period says.
    virtual bool must_draw() const { return false; }
    // Whether play must end: the clock's input is over, or wrong (then
    // `failure` says how).
    virtual bool over() const { return false; }
    virtual std::string failure() const { return {}; }
};

}  // namespace terminal
