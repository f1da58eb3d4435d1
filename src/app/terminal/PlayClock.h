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

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/terminal/Terminal.h"

namespace terminal {

// The driver's side of a driven clock: the lines "SECONDS KEYS" it writes
// on its descriptor, read and checked (a line too long, a time out of 0 to
// 3600 s or a count that is not a whole number ends the input with a clear
// failure). Shared by every screen that plays in real time.
class ClockLines {
public:
    explicit ClockLines(int fd) : fd_(fd) {}
    // The descriptor UNDERWORLD_CLOCK_FD names: -1 when it names none, and
    // -2 with `error` set when it is not an open descriptor.
    static int from_environment(std::string& error);

    enum class Got { Line, Nothing, Over };
    // The next line, waiting for it up to `wait_ms`: Line with its seconds
    // and keys; Nothing yet; Over when the driver is done or wrong.
    Got next(int wait_ms, double& seconds, uint64_t& keys);
    // How long a stretch waits for the keys it counts on, seconds.
    static constexpr double kKeysWait = 5;
    bool over() const { return over_; }
    const std::string& failure() const { return failure_; }

private:
    bool parse(const std::string& line, double& seconds, uint64_t& keys);
    Got fail(const std::string& why);

    int fd_;
    std::string pending_;
    bool over_ = false;
    std::string failure_;
};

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
