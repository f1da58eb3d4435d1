#pragma once
// Records a session of play as a replay while it runs: it listens to what
// the platform feeds the engine and writes, as each frame begins, the
// frames since its last line and the inputs fed in before this one. It
// starts with the engine's first frame (the header: the session's start as
// it was then), appends every line with one write, and leaves the file
// readable up to its last line whatever stops the process.
//
// It changes nothing in the game: it only listens and reads (the log, for
// its digest; the store, once, for the settings at the start).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Feed.h"
#include "platform/replay/Playback.h"
#include "platform/replay/Replay.h"

namespace uw {
class Engine;
}

namespace uw::replay {

class Recorder : public FeedListener {
public:
    struct Start {
        std::string version;  // the program's
        uint64_t seed = 1;
        int scene = 0;  // the scene the session loads first
    };

    // Listens to `engine`, which has not run a frame yet, and records into
    // the file open for writing at `fd`, which it owns from now on.
    Recorder(Engine& engine, int fd, Start start);
    // Stops listening and closes the file as it stands: without an end
    // line, as a killed session leaves it.
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The session closes: the frames not written yet and the end line with
    // its outcome; then the file is closed.
    void finish(std::string_view outcome);

    // Why the recording stopped before the session did (a full disk, a
    // replay at its bound), or empty.
    const std::string& problem() const { return problem_; }
    // The frames the file holds.
    uint64_t frames() const { return written_; }

    void fed(const FedInput& input) override;
    void frame_starting() override;

private:
    void stop(std::string why);
    // `last`: the end line, which may use the room kept for it.
    bool write(const std::string& text, bool last = false);
    void close();

    Engine& engine_;
    int fd_;
    Start start_;
    bool started_ = false;
    bool stopped_ = false;
    uint64_t written_ = 0;  // frames in the file
    uint64_t bytes_ = 0;
    double frame_time_ = 0;
    std::vector<Event> pending_;  // fed since the last frame began
    uint64_t pending_log_ = 0;    // the log's next line number when the first of them came
    LogDigest digest_;
    std::string problem_;
};

}  // namespace uw::replay
