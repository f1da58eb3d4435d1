#include "app/replay/ReplayCommand.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "app/cli/Numbers.h"
#include "app/cli/Usage.h"
#include "app/cli/Version.h"
#include "app/record/Recording.h"
#include "app/replay/Outcome.h"
#include "app/replay/ScenarioScript.h"
#include "content/Content.h"
#include "platform/core/Engine.h"
#include "platform/replay/Playback.h"
#include "platform/replay/Reader.h"
#include "platform/store/DiskStore.h"

namespace replay {

namespace {

namespace rp = uw::replay;

// The longest --until: as long as a replay may be.
constexpr double kMostSeconds = 172800;
// A scenario script is at most this long (`underworld run` reads no more).
constexpr size_t kMostScriptBytes = size_t{4} << 20;

struct Options {
    std::string file;
    std::optional<double> until;
    std::optional<std::string> scenario;
    std::optional<record::Options> record;
};

int bad(const std::string& what) {
    std::fprintf(stderr, "underworld replay: %s\n", what.c_str());
    return 2;
}

// Empty, or why not. Fills `o`.
std::string parse(int argc, char** argv, Options& o) {
    record::OptionReader pictures;
    std::string error;
    for (int i = 2; i < argc; ++i) {
        switch (pictures.read(argc, argv, i, error)) {
            case record::OptionReader::Word::Taken:
                continue;
            case record::OptionReader::Word::Bad:
                return error;
            case record::OptionReader::Word::NotOurs:
                break;
        }
        const std::string_view a = argv[i];
        if (a == "--until" || a == "--scenario") {
            if (i + 1 >= argc) return std::string(a) + " needs a value";
            const std::string v = argv[++i];
            if (a == "--scenario") {
                o.scenario = v;
                continue;
            }
            double s = 0;
            if (cli::read_decimal(v, 0, kMostSeconds, s) != cli::Reading::Ok || s <= 0)
                return "--until needs seconds above 0, at most 172800 (two days), got '" + v + "'";
            o.until = s;
        } else if (!a.empty() && a[0] == '-') {
            return "unknown option '" + std::string(a) + "'";
        } else if (!o.file.empty()) {
            return "one replay at a time: '" + o.file + "' and '" + std::string(a) + "'";
        } else {
            o.file = std::string(a);
        }
    }
    if (o.file.empty()) return "which replay? (underworld replay FILE)";
    o.record = pictures.finish(error);
    return error;
}

// Where the scenario goes must be a new or a regular file.
std::string check_script_path(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return {};
    if (S_ISLNK(st.st_mode)) return "cannot write the scenario to " + path + ": it is a symbolic link";
    if (!S_ISREG(st.st_mode)) return "cannot write the scenario to " + path + ": it is not a regular file";
    return {};
}

// Whole or not at all: a temporary file beside it, renamed into place.
std::string write_script(const std::string& path, const std::string& text) {
    if (text.size() > kMostScriptBytes)
        return "the scenario would be longer than a script may be (" +
               std::to_string(kMostScriptBytes >> 20) + " MiB); --until makes it shorter";
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return "cannot write the scenario to " + temp;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        return "cannot write the scenario to " + path + ": " + why;
    }
    return {};
}

// A data directory of its own for the playback, removed afterwards: a
// replay never touches a player's saves.
class TempDir {
public:
    std::string make() {
        std::error_code ec;
        std::string base = std::filesystem::temp_directory_path(ec).string();
        if (ec) base = "/tmp";
        std::string pattern = base + "/underworld-replay-XXXXXX";
        if (!::mkdtemp(pattern.data())) return {};
        return path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }

private:
    std::string path_;
};

class Playback {
public:
    Playback(const Options& options, rp::Reader& reader, record::Recording* pictures)
        : options_(options), reader_(reader), pictures_(pictures) {}
    int run();

private:
    std::string make_engine();
    // One frame, unless --until says the replay stops here.
    bool step();
    void print_log();
    // Empty, or why the replay cannot go on.
    std::string feed(const rp::Frames& group);
    int finish();
    // The pictures closed and told of: false when they could not all be made.
    bool finish_pictures();
    // Whether the playback went as the session did, said; its exit status.
    int verdict(const rp::End& end, const std::string& outcome) const;

    const Options& options_;
    rp::Reader& reader_;
    record::Recording* pictures_;
    bool pictures_failed_ = false;
    TempDir data_;
    std::unique_ptr<uw::Engine> engine_;
    Outcome* outcome_ = nullptr;
    std::optional<ScenarioScript> script_;
    std::string no_script_;  // why the replay has no scenario, found on the way
    rp::LogDigest digest_;
    uint64_t printed_ = 0;
    bool stopped_ = false;  // by --until
};

std::string Playback::make_engine() {
    const rp::Header& h = reader_.header();
    const std::string dir = data_.make();
    if (dir.empty()) return "cannot make a temporary data directory to play on";
    std::string error;
    auto store = uw::DiskStore::open(dir, error);
    if (!store) return "cannot open a store to play on: " + error;
    rp::put_settings(*store, h);
    uw::EngineOptions options;
    options.seed = h.seed;
    options.frame_time = h.frame_time;
    options.load_time = h.load_time;
    // As the play command builds its engine, in its order.
    engine_ = std::make_unique<uw::Engine>(options);
    engine_->install<uw::SettingsStore>(std::move(store));
    rp::say_what_the_store_said(*engine_, h);
    register_content(*engine_);
    if (!engine_->scenes().has(h.start_scene))
        return reader_.name() + ": the session starts at scene " + std::to_string(h.start_scene) +
               ", which this build does not have";
    engine_->load_scene(h.start_scene);
    outcome_ = &Outcome::watch(*engine_);
    rp::set_up(*engine_, h);
    return {};
}

void Playback::print_log() {
    const uw::Log& log = engine_->log();
    const uw::LogLines fresh = log.since(printed_);
    if (fresh.missed() > 0)
        std::printf("(%llu lines no longer kept)\n", static_cast<unsigned long long>(fresh.missed()));
    for (const uw::LogLine& l : fresh) {
        std::printf("%s\n", uw::Log::format(l).c_str());
        if (script_ && l.level == uw::LogLevel::Error) script_->error_logged(l.text);
    }
    digest_.read(log);
    printed_ = log.written();
}

bool Playback::step() {
    if (options_.until && engine_->real_time() + uw::kTimeEpsilon >= *options_.until) {
        stopped_ = true;
        return false;
    }
    engine_->step();
    print_log();
    if (script_) script_->frame_ran();
    if (pictures_ && !pictures_failed_) {
        std::string why;
        if (!pictures_->frame(*engine_, why)) {
            pictures_failed_ = true;
            std::fprintf(stderr, "underworld replay: %s\n", why.c_str());
        }
    }
    return true;
}

bool Playback::finish_pictures() {
    if (!pictures_) return true;
    std::string why;
    if (!pictures_->finish(why)) {
        std::fprintf(stderr, "underworld replay: %s\n", why.c_str());
        return false;
    }
    std::fprintf(stderr, "replay: %s\n", pictures_->done().c_str());
    return !pictures_failed_;
}

std::string Playback::feed(const rp::Frames& group) {
    for (const rp::Event& e : group.events) {
        uw::GameObject* clicked = nullptr;
        if (std::string why = rp::feed(*engine_, e, &clicked); !why.empty())
            return reader_.name() + ":" + std::to_string(group.line) + ": before frame " +
                   std::to_string(engine_->frame() + 1) + ", " + why +
                   ": the game here does not go as it went in the session";
        if (script_)
            if (std::string why = script_->input(e, clicked); !why.empty()) {
                // The replay still plays; only the script is given up.
                no_script_ = why + " (" + reader_.name() + ":" + std::to_string(group.line) + ")";
                script_.reset();
            }
    }
    return {};
}

int Playback::run() {
    if (options_.scenario) {
        script_.emplace();
        // The session's store said it on the player's saves; a script's
        // run starts on a store of its own, which has nothing to say.
        for (const auto& [level, text] : reader_.header().store_said)
            if (level == uw::LogLevel::Error) script_->error_not_expected(text);
        if (std::string why = script_->begin(reader_.header(), reader_.name()); !why.empty())
            return bad("no scenario: " + why);
    }
    if (std::string why = make_engine(); !why.empty()) return bad(why);
    rp::Frames group;
    std::string error;
    while (!stopped_ && reader_.next(group, error)) {
        for (uint64_t i = 1; i < group.frames && !stopped_; ++i) step();
        if (stopped_) break;
        if (std::string why = feed(group); !why.empty()) {
            std::printf("replay: stopped: %s\n", why.c_str());
            return 1;
        }
        step();
    }
    if (!error.empty()) {  // check() read the same text and found nothing: never here
        std::printf("replay: stopped: %s\n", error.c_str());
        return 1;
    }
    return finish();
}

int Playback::verdict(const rp::End& end, const std::string& outcome) const {
    const bool checked = end.log_checked && digest_.complete();
    const bool same_log =
        !checked || (end.log_lines == digest_.lines() && end.log_digest == digest_.digest());
    if (!same_log)
        std::printf(
            "replay: not as the session went: the session's log had %llu lines, this one %llu, and "
            "they differ\n",
            static_cast<unsigned long long>(end.log_lines), static_cast<unsigned long long>(digest_.lines()));
    if (end.outcome != outcome)
        std::printf("replay: not as the session went, which ended: %s\n", end.outcome.c_str());
    if (!same_log || end.outcome != outcome) return 1;
    const std::string log = checked ? "the same " + std::to_string(digest_.lines()) + " log lines"
                                    : std::string("its log too long to check");
    std::printf("replay: as the session went: %s, and the same outcome\n", log.c_str());
    return 0;
}

int Playback::finish() {
    const uw::Engine& e = *engine_;
    const std::string outcome = outcome_->text();
    std::printf("replay: %llu frames, %.1f s of the session%s\n", static_cast<unsigned long long>(e.frame()),
                e.real_time(), stopped_ ? ", stopped there as --until asked" : "");
    std::printf("outcome: %s\n", outcome.c_str());
    int code = 0;
    if (reader_.end() && !stopped_)
        code = verdict(*reader_.end(), outcome);
    else if (!stopped_)
        std::printf(
            "replay: the session did not close (it was killed, or the file was cut short): this is its first "
            "%llu "
            "frames\n",
            static_cast<unsigned long long>(e.frame()));
    if (!no_script_.empty()) return bad("no scenario: " + no_script_);
    if (script_) {
        if (std::string why = script_->end(*engine_); !why.empty()) return bad("no scenario: " + why);
        if (std::string why = write_script(*options_.scenario, script_->text()); !why.empty())
            return bad(why);
        std::printf("replay: the scenario is %s (underworld run %s)\n", options_.scenario->c_str(),
                    options_.scenario->c_str());
    }
    if (!finish_pictures() && code == 0) return 1;
    return code;
}

}  // namespace

int replay_command(int argc, char** argv) {
    if (cli::asks_for_help(argc, argv)) return cli::print_help(cli::kReplay);
    Options options;
    if (std::string why = parse(argc, argv, options); !why.empty()) {
        bad(why);
        std::fprintf(stderr, "usage: %s\n", cli::kReplay.line);
        return 2;
    }
    if (options.scenario)
        if (std::string why = check_script_path(*options.scenario); !why.empty()) return bad(why);
    rp::Reader reader;
    std::string error;
    if (!reader.open(options.file, program_version(), error) || !reader.check(error)) return bad(error);
    std::unique_ptr<record::Recording> pictures;
    if (options.record) {
        pictures = record::Recording::start(*options.record, reader.header().frame_time, error);
        if (!pictures) return bad(error);
    }
    const int code = Playback(options, reader, pictures.get()).run();
    std::fflush(stdout);
    return code;
}

}  // namespace replay
