#pragma once
// Pictures of what the player sees: the running scene drawn off screen by
// the 3D view from its main camera, and over it the scene's own interface
// as a window shows it (the HUD with its crosshair where the aim is, the
// panels, the screen fade; a menu on its backdrop); a snapshot of the frame on show, or a recording
// of every frame (or every K-th) as numbered PNG files in a directory, or
// as a video that ffmpeg makes of them.
//
// Drawing reads the scene and never changes it: a run gives the same log
// recorded or not. Without the 3D view in the build (or with no GL to be
// had here), every call says so and draws nothing.
//
//   auto rec = record::Recording::start(options, engine.frame_time(), error);  // before the run
//   ... each frame: engine.step(); rec->frame(engine, error); ...
//   rec->finish(error);   // the video closed and in place, the count told

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/record/RecordOptions.h"

namespace uw {
class Engine;
}

namespace record {

// Whether this build draws pictures at all.
bool built_in();

// An off-screen GL context and the renderer in it, opened on the first
// picture and kept, at the size last asked for.
class Pictures {
public:
    Pictures();
    ~Pictures();
    Pictures(const Pictures&) = delete;
    Pictures& operator=(const Pictures&) = delete;

    // Ready to draw pictures of that size: false with why (no GL here).
    bool ready(int width, int height, std::string& error);
    // The frame on show, `width` x `height`, as rows of RGBA from the top.
    bool draw(uw::Engine& engine, int width, int height, std::vector<uint8_t>& rgba, std::string& error);
    // The same written whole as a PNG file at `path`.
    bool write(uw::Engine& engine, const std::string& path, int width, int height, std::string& error);

private:
    struct Gl;
    std::unique_ptr<Gl> gl_;
};

class Sink;

class Recording {
public:
    // Ready to record, where the options say, a run of frames `frame_time`
    // seconds long each; none, and why, when the place cannot take the
    // pictures (a file where a directory should be, a directory that holds
    // another recording, no ffmpeg for a video) or nothing can draw here.
    static std::unique_ptr<Recording> start(const Options& options, double frame_time, std::string& error);
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    // The frame the engine has just run: drawn and written when its turn
    // comes (the first one, then every `every`-th). False, with why, when
    // a picture could not be written; the recording takes no more after.
    bool frame(uw::Engine& engine, std::string& error);
    // The video closed and put in place, or the directory's frames counted;
    // false with why. What `done()` says after.
    bool finish(std::string& error);
    // "412 pictures in DIR (frame_000001.png to frame_000412.png)".
    std::string done() const;
    int pictures() const { return pictures_; }

private:
    Recording(Options options, std::unique_ptr<Sink> sink);
    Options options_;
    std::unique_ptr<Sink> sink_;
    Pictures pictures_of_;
    std::vector<uint8_t> rgba_;
    uint64_t frames_ = 0;
    int pictures_ = 0;
    bool failed_ = false;
};

}  // namespace record
