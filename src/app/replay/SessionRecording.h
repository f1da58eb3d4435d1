#pragma once
// Every session of play leaves its replay: a screen (the terminal, the
// window) opens the replay's file before the game starts, then records
// from the engine's first frame to the session's close, which adds how the
// session ended. Without --replay-out FILE, replays go to `replays/` beside
// the saves, named by the time they started; the latest twenty are kept.
//
//   auto file = replay::ReplayFile::open(data_dir, options.replay_out, error);
//   ... make the engine, load the first scene ...
//   replay::SessionRecording recording(engine, std::move(*file), options.seed, first_scene);
//   ... play ...   (the recording ends when it goes out of scope, before the engine)

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace uw {
class Engine;
namespace replay {
class Recorder;
}
}  // namespace uw

namespace replay {

class Outcome;

// How many replays `replays/` keeps.
inline constexpr int kKeptReplays = 20;

// A replay's file, open for writing and not yet written.
class ReplayFile {
public:
    // The file for a session on the saves in `data_dir`: --replay-out's
    // `named` file (a new or a regular file, else an error), or a new file
    // in DATA_DIR/replays. Null with `error` set when it cannot be made;
    // with --replay-out that stops the program, without it only the replay
    // is lost and the player is told.
    static std::optional<ReplayFile> open(const std::string& data_dir,
                                          const std::optional<std::string>& named, std::string& error);
    ReplayFile(ReplayFile&& other) noexcept;
    ReplayFile& operator=(ReplayFile&& other) noexcept;
    ~ReplayFile();

    const std::string& path() const { return path_; }
    // Hands the open file over; -1 afterwards.
    int take() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    ReplayFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_ = -1;
    std::string path_;
};

class SessionRecording {
public:
    // Records the session about to play on `engine` (which has not run a
    // frame and has its first scene load asked for).
    SessionRecording(uw::Engine& engine, ReplayFile file, uint64_t seed, int first_scene);
    // Ends the replay with the session's outcome, and tells the player
    // where it is (on standard error). A session that ran no frame leaves
    // no file.
    ~SessionRecording();
    SessionRecording(const SessionRecording&) = delete;
    SessionRecording& operator=(const SessionRecording&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    Outcome& outcome_;
    std::unique_ptr<uw::replay::Recorder> recorder_;
};

}  // namespace replay
