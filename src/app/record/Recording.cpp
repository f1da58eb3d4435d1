#include "app/record/Recording.h"

#include "app/record/Sinks.h"

namespace record {

Recording::Recording(Options options, std::unique_ptr<Sink> sink)
    : options_(std::move(options)), sink_(std::move(sink)) {}

Recording::~Recording() = default;

std::unique_ptr<Recording> Recording::start(const Options& options, double frame_time, std::string& error) {
    if (!built_in()) {
        error = "--record: pictures need the 3D view, which this build does not have";
        return nullptr;
    }
    std::unique_ptr<Recording> r(new Recording(options, nullptr));
    // The drawing first, so that a machine with nothing to draw with says
    // so before the run, and before anything is made on the disk.
    if (!r->pictures_of_.ready(options.width, options.height, error)) {
        error = "--record: " + error;
        return nullptr;
    }
    if (options.video()) {
        const double fps = frame_time > 0 ? 1 / (frame_time * options.every) : 30;
        r->sink_ = video(options.where, options.width, options.height, fps, error);
    } else {
        r->sink_ = frame_folder(options.where, error);
    }
    if (!r->sink_) return nullptr;
    return r;
}

bool Recording::frame(uw::Engine& engine, std::string& error) {
    if (failed_) return true;
    const bool due = frames_ % static_cast<uint64_t>(options_.every) == 0;
    ++frames_;
    if (!due) return true;
    if (!pictures_of_.draw(engine, options_.width, options_.height, rgba_, error) ||
        !sink_->put(rgba_, options_.width, options_.height, error)) {
        failed_ = true;
        error = "the recording stopped at its picture " + std::to_string(pictures_ + 1) + ": " + error;
        return false;
    }
    ++pictures_;
    return true;
}

bool Recording::finish(std::string& error) { return sink_->close(error); }

std::string Recording::done() const { return sink_->done(pictures_); }

}  // namespace record
