#pragma once
// Story texts are typed out one character at a time, and a character is
// what the player reads, not a byte: a line with accents or other scripts
// must never show half a letter. Lines are UTF-8; a stray byte that starts
// no character counts as one of its own, so any text still types through.

#include <string>
#include <string_view>
#include <vector>

namespace story {

inline size_t character_size(std::string_view s, size_t at) {
    const auto lead = static_cast<unsigned char>(s[at]);
    size_t n = 1;
    if ((lead & 0xE0) == 0xC0)
        n = 2;
    else if ((lead & 0xF0) == 0xE0)
        n = 3;
    else if ((lead & 0xF8) == 0xF0)
        n = 4;
    if (at + n > s.size()) return 1;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[at + k]) & 0xC0) != 0x80) return 1;
    return n;
}

// The characters of `s`, in order; the views point into `s`.
inline std::vector<std::string_view> characters(std::string_view s) {
    std::vector<std::string_view> out;
    for (size_t at = 0; at < s.size();) {
        const size_t n = character_size(s, at);
        out.push_back(s.substr(at, n));
        at += n;
    }
    return out;
}

}  // namespace story
