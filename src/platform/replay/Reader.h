#pragma once
// Reads a replay, trusting nothing in it: a file of another version, cut
// short, damaged, huge or made up to hurt is an error naming the file and
// the line, never a crash, a hang or memory without end (see the bounds in
// Replay.h). The whole file is read first, within its bound; the frames
// are then read a group at a time, so that a long replay costs its text
// and no more.
//
// A file cut short (a session killed, a copy cut off) reads up to its last
// whole group of frames: a last line without its newline, or a group whose
// last line ends in `;`, is dropped. A cut inside the header leaves nothing
// to play and is an error.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/replay/Replay.h"

namespace uw::replay {

class Reader {
public:
    // The replay in the file at `path`, which must be one of `version`.
    // False with "PATH:LINE: what is wrong" (or "PATH: ..." for the file as
    // a whole) in `error`.
    bool open(const std::string& path, std::string_view version, std::string& error);
    // The same from text already read; `name` is what errors call it.
    bool read(std::string name, std::string text, std::string_view version, std::string& error);

    const Header& header() const { return header_; }
    const std::string& name() const { return name_; }

    // The next group of frames; false at the end, with `error` set when
    // the group is damaged.
    bool next(Frames& out, std::string& error);
    // Back to the first group.
    void rewind();
    // Reads every group, so that a damaged one is found before anything
    // plays; then rewinds. Learns what the getters below say.
    bool check(std::string& error);

    // After check(): the whole frames, the session's end (none when it was
    // killed or the file was cut), and whether the file stops inside a
    // frame.
    uint64_t frames() const { return frames_; }
    const std::optional<End>& end() const { return end_; }
    bool cut() const { return cut_; }

private:
    struct Line {
        std::string_view text;
        int number = 0;
        bool whole = false;  // ends in a newline
    };
    bool next_line(Line& out);
    std::string where(int line) const { return name_ + ":" + std::to_string(line) + ": "; }
    bool read_header(std::string_view version, std::string& error);

    std::string name_;
    std::string text_;
    Header header_;
    size_t body_ = 0;  // where the frames begin
    int body_line_ = 0;
    size_t at_ = 0;
    int line_ = 0;
    uint64_t played_ = 0;  // frames read so far
    bool ended_ = false;   // the end line was read
    uint64_t frames_ = 0;
    std::optional<End> end_;
    bool cut_ = false;
};

}  // namespace uw::replay
