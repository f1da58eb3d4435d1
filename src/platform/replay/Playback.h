#pragma once
// What playing a replay back and recording one share: the session's start
// read off an engine and set up on another, a recorded input fed in as the
// platform fed it, the object a recorded touch names, and the digest of
// the log both sides keep.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/replay/Replay.h"

namespace uw {
class Engine;
class GameObject;
class Scene;
class SettingsStore;
}  // namespace uw

namespace uw::replay {

// The start of a session on `engine`, which has not run a frame yet: its
// frame time and load time, the services the screen set up (the ad model,
// the platform) and the settings in its store.
Header header_of(const Engine& engine, std::string version, uint64_t seed, int start_scene);
// Sets `engine` up as the header says the session's screen had it.
void set_up(Engine& engine, const Header& header);
// The recorded settings, written into `store` and flushed.
void put_settings(SettingsStore& store, const Header& header);
// What the session's store said on opening, said again where it said it:
// in the first frame, before any other service. Installed right after the
// store.
void say_what_the_store_said(Engine& engine, const Header& header);

// Feeds one recorded input in, as the platform did. Empty, or why it cannot
// be (a touch on an object the scene does not hold: the game is not where
// the session was). `clicked`, when given, is set to the object touched.
std::string feed(Engine& engine, const Event& event, GameObject** clicked = nullptr);

// Which of the objects with `o`'s path it is, from 1 in scene order.
int namesake(const Scene& scene, const GameObject& o, std::string_view path);
// The `n`th object (from 1, in scene order) whose path is `path`; null if
// there are fewer.
GameObject* find_namesake(const Scene& scene, std::string_view path, int n);

// A digest of log lines as they read ("[frame time] text"), in order: a
// replay that writes the same lines has the same digest.
class LogDigest {
public:
    // The lines numbered below `upto` (a `written()` of the log) not read
    // yet. A line no longer kept leaves the digest incomplete.
    void read(const Log& log, uint64_t upto);
    void read(const Log& log) { read(log, log.written()); }
    void add(const LogLine& line);

    uint64_t lines() const { return lines_; }
    uint64_t digest() const { return hash_; }
    bool complete() const { return complete_; }

private:
    uint64_t next_ = 0;  // the number of the next log line to read
    uint64_t lines_ = 0;
    uint64_t hash_ = 14695981039346656037ull;  // FNV-1a's offset basis
    bool complete_ = true;
};

}  // namespace uw::replay
