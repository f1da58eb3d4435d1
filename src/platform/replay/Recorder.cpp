#include "platform/replay/Recorder.h"

#include <unistd.h>

#include <algorithm>
#include <bit>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/store/DiskFiles.h"

namespace uw::replay {

namespace {

// Room kept for the end line, so that a replay at its bound still ends.
constexpr uint64_t kEndRoom = 8192;

Event::Kind kind_of(FedInput::Kind k) {
    switch (k) {
        case FedInput::Kind::Press:
            return Event::Kind::Press;
        case FedInput::Kind::Release:
            return Event::Kind::Release;
        case FedInput::Kind::KeyDown:
            return Event::Kind::KeyDown;
        case FedInput::Kind::KeyUp:
            return Event::Kind::KeyUp;
        case FedInput::Kind::Axis:
            return Event::Kind::Axis;
        case FedInput::Kind::Click:
            return Event::Kind::Click;
    }
    return Event::Kind::Press;
}

}  // namespace

Recorder::Recorder(Engine& engine, int fd, Start start) : engine_(engine), fd_(fd), start_(std::move(start)) {
    if (engine_.frame() != 0) {
        stop("a replay starts with the engine's first frame, and this one has run " +
             std::to_string(engine_.frame()));
        return;
    }
    engine_.set_feed_listener(this);
}

Recorder::~Recorder() {
    if (engine_.feed_listener() == this) engine_.set_feed_listener(nullptr);
    close();
}

void Recorder::stop(std::string why) {
    if (stopped_) return;
    stopped_ = true;
    problem_ = std::move(why);
    pending_.clear();
}

void Recorder::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool Recorder::write(const std::string& text, bool last) {
    if (stopped_ || fd_ < 0) return false;
    const uint64_t room = limits::kMaxFileBytes - (last ? 0 : kEndRoom);
    if (bytes_ + text.size() > room) {
        stop("the replay is full (a replay holds at most " + std::to_string(limits::kMaxFileBytes >> 20) +
             " MiB): it ends at frame " + std::to_string(written_));
        return false;
    }
    // One write for the whole text: a killed process leaves it whole or
    // leaves a last line without its newline, which a reader drops.
    int err = 0;
    if (!disk_files::write_all(fd_, text, err)) {
        stop("cannot write the replay: " + disk_files::errno_text(err) + "; it ends at frame " +
             std::to_string(written_));
        return false;
    }
    bytes_ += text.size();
    return true;
}

void Recorder::fed(const FedInput& input) {
    if (stopped_) return;
    Event e;
    e.kind = kind_of(input.kind);
    if (input.kind == FedInput::Kind::Click) {
        if (!input.clicked) return;
        e.name = input.clicked->path();
        if (const Scene* scene = engine_.active_scene())
            e.namesake = std::max(1, namesake(*scene, *input.clicked, e.name));
    } else {
        e.name = std::string(input.name);
        e.value = input.value;
    }
    if (e.name.empty() || e.name.size() > limits::kMaxNameBytes)
        return stop("an input's name is empty or longer than " + std::to_string(limits::kMaxNameBytes) +
                    " bytes; the replay ends at frame " + std::to_string(written_));
    if (pending_.size() >= limits::kMaxFrameEvents)
        return stop("more than " + std::to_string(limits::kMaxFrameEvents) +
                    " inputs came before one frame; the replay ends at frame " + std::to_string(written_));
    if (pending_.empty()) pending_log_ = engine_.log().written();
    pending_.push_back(std::move(e));
}

void Recorder::frame_starting() {
    if (stopped_) return;
    const uint64_t frame = engine_.frame() + 1;
    if (!started_) {
        started_ = true;
        const Header h = header_of(engine_, start_.version, start_.seed, start_.scene);
        frame_time_ = h.frame_time;
        if (!write(header_text(h))) return;
    }
    digest_.read(engine_.log());
    if (std::bit_cast<uint64_t>(engine_.frame_time()) != std::bit_cast<uint64_t>(frame_time_)) {
        frame_time_ = engine_.frame_time();
        Event e;
        e.kind = Event::Kind::FrameTime;
        e.value = frame_time_;
        pending_.push_back(std::move(e));
    }
    if (frame > limits::kMaxFrames)
        return stop("a replay holds at most " + std::to_string(limits::kMaxFrames) +
                    " frames (two days at 60 frames a second); this one ends there");
    if (pending_.empty() && frame - written_ < limits::kIdleFrames) return;
    if (!write(frames_text(frame - written_, pending_))) return;
    written_ = frame;
    pending_.clear();
}

void Recorder::finish(std::string_view outcome) {
    if (started_ && !stopped_) {
        // What was fed after the last frame never reached one: neither it
        // nor what it wrote to the log is the session's played part.
        digest_.read(engine_.log(), pending_.empty() ? engine_.log().written() : pending_log_);
        const uint64_t frames = engine_.frame();
        std::string text = frames > written_ ? frames_text(frames - written_, {}) : std::string();
        End e;
        e.frames = frames;
        e.log_checked = digest_.complete();
        e.log_lines = digest_.lines();
        e.log_digest = digest_.digest();
        e.outcome = std::string(outcome.substr(0, limits::kMaxOutcomeBytes));
        text += end_text(e);
        if (write(text, true)) written_ = frames;
    }
    close();
}

}  // namespace uw::replay
