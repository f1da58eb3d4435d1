#pragma once
// A picture read back from a framebuffer, and writing it as a PNG file.

#include <cstdint>
#include <string>
#include <vector>

namespace uw::render {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel

    struct Rgba {
        uint8_t r = 0, g = 0, b = 0, a = 0;
    };
    // The pixel at column x, row y from the top; all zero outside.
    Rgba at(int x, int y) const;
};

// Written whole or not at all: into a temporary file beside it, renamed
// into place once complete. False and why (the path and what went wrong).
bool write_png(const std::string& path, const Image& image, std::string& error);

}  // namespace uw::render
