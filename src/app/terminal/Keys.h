#pragma once
// A key as terminal play receives it, whatever the terminal library.

#include <cstdint>

namespace terminal {

enum class Key : uint8_t {
    None,
    Char,  // a printable character, in `ch`
    Up,
    Down,
    Left,
    Right,
    Enter,
    Tab,
    BackTab,
    Escape,
    Backspace,
};

struct KeyPress {
    Key key = Key::None;
    char32_t ch = 0;

    static KeyPress of(char32_t c) { return {Key::Char, c}; }
    bool is(char32_t c) const { return key == Key::Char && ch == c; }
};

}  // namespace terminal
