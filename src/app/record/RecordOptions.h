#pragma once
// What a command's --record, --every and --size ask for: where the
// pictures go (a directory of numbered PNG frames, or a FILE.mp4 that
// ffmpeg makes of them), every how many frames one is taken, and how many
// pixels wide and high. Every number has a bound, so no command line makes
// the program draw without end or ask for more memory than a picture takes.

#include <optional>
#include <string>

namespace record {

// A picture's sides: from a thumbnail to 4K, and no larger, so that one
// frame is at most 64 MiB however it is asked for.
inline constexpr int kSmallestSide = 16;
inline constexpr int kLargestSide = 4096;
inline constexpr int kMostEvery = 100000;  // frames between pictures: most of an hour at 30 a second

struct Options {
    std::string where;  // a directory, or a file ending in .mp4
    int every = 1;      // a picture of every this many frames, the first frame's among them
    int width = 1280, height = 720;

    bool video() const;
};

// The record options of one command line as they are read, checked
// together at the end: --every and --size mean nothing without --record.
class OptionReader {
public:
    enum class Word { NotOurs, Taken, Bad };
    // Reads argv[i] when it is one of the three, moving `i` past its value.
    // Bad, with `error` saying why, when its value is missing or wrong.
    Word read(int argc, char** argv, int& i, std::string& error);
    // The options once every word is read: none without --record, or an
    // error when --every or --size came alone.
    std::optional<Options> finish(std::string& error) const;

private:
    Options given_;
    bool record_ = false, every_ = false, size_ = false;
};

// "WxH" with each side from kSmallestSide to kLargestSide: false with why,
// which names `what` asked for it ("--size").
bool read_size(const std::string& what, const std::string& text, int& width, int& height, std::string& error);

}  // namespace record
