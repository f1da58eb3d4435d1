#pragma once
// The terminal under real-time play, through ncurses: keys (at once, the
// arrows and function keys decoded), mouse clicks where the terminal
// reports them, resizes, and the grid copied out with its colours where
// the terminal has them. Nothing of the game is here.

#include <memory>
#include <string>
#include <vector>

#include "app/terminal/Grid.h"
#include "app/terminal/Keys.h"

struct TerminalEvent {
    enum class Kind { Key, Click, Resize, Stop };
    Kind kind = Kind::Key;
    terminal::KeyPress key;
    int x = 0, y = 0;  // a click's cell
};

class Terminal {
public:
    // Takes the terminal over; none (and why) when it cannot.
    static std::unique_ptr<Terminal> open(std::string& error);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    int width() const;
    int height() const;
    // What arrived within `timeout_ms` (nothing when nothing did), at most
    // a bounded number of events at once.
    std::vector<TerminalEvent> read(int timeout_ms);
    void show(const terminal::Grid& grid);

private:
    Terminal() = default;
    struct State;
    std::unique_ptr<State> state_;
};
