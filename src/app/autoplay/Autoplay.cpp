#include "app/autoplay/Autoplay.h"

#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/autoplay/Skills.h"
#include "app/autoplay/Walkthroughs.h"
#include "app/cli/Numbers.h"
#include "app/cli/Usage.h"
#include "app/record/Recording.h"
#include "app/replay/SessionRecording.h"
#include "content/Content.h"
#include "content/missions/Catalogue.h"
#include "frontend/LevelSelect.h"
#include "platform/core/Engine.h"
#include "platform/store/DataDir.h"
#include "platform/store/DiskStore.h"
#include "platform/ui/Button.h"
#include "profile/GameCurrency.h"
#include "profile/GameManager.h"
#include "profile/SceneIndex.h"

namespace autoplay {

namespace {

constexpr int kMissionCount = missions::kCount;
// Real seconds of the engine a menu may take to answer a touch: the
// loading scene's texts take about nine.
constexpr double kMenuSeconds = 30;
// How long the bot waits, its walkthrough done, for the mission to end.
constexpr double kGraceSeconds = 10;

std::string one_decimal(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

std::string plural(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

int whole(const std::string& text) {
    int n = 0;
    bool any = false;
    for (char c : text) {
        if (c < '0' || c > '9') continue;
        n = n * 10 + (c - '0');
        any = true;
        if (n > 100000000) break;
    }
    return any ? n : -1;
}

double peak_resident_mib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024;  // KiB on Linux
}

struct Outcome {
    enum class Kind { Won, Lost, NotWon, NotPlayed };
    Kind kind = Kind::NotPlayed;
    double seconds = 0;
    int coins = 0;
    int head_shots = 0;
    std::string why;

    std::string line(int n) const {
        std::string m = "mission " + std::to_string(n) + ": ";
        switch (kind) {
            case Kind::Won:
                return m + "won in " + one_decimal(seconds) + " s of game time, " + (coins >= 0 ? "+" : "") +
                       std::to_string(coins) + " coins, " + plural(head_shots, "head shot", "head shots");
            case Kind::Lost:
                return m + "lost after " + one_decimal(seconds) + " s of game time: " + why;
            case Kind::NotWon:
                return m + "not won after " + one_decimal(seconds) + " s of game time: " + why;
            case Kind::NotPlayed:
                return m + "not played: " + why;
        }
        return m;
    }
};

// One profile played mission after mission, from the menus.
class Session {
public:
    Session(uw::Engine& engine, const Options& options) : engine_(engine), bot_(engine), options_(options) {}

    // Every frame the bot plays in a mission, into the recording too.
    void record_into(record::Recording& recording);
    // Empty, or why the recording stopped.
    const std::string& recording_failed() const { return recording_failed_; }

    // Through the loading scene (and the consent question on a fresh
    // profile) to the main menu. Empty, or what went wrong.
    std::string start();
    // From the main menu to the mission, through the mission, and back.
    Outcome play(int n);
    // At the main menu: buys in the shop, in its order, what the coins
    // cover.
    void shop();
    void echo_log();

private:
    bool wait_for(const std::function<bool()>& done, double seconds);
    std::string touch(const std::string& path);
    bool to_main_menu();
    std::string choose_mission(int n);
    std::string choose_vehicle(std::string& note);
    bool over() const;
    Outcome walk_through(int n);
    void leave(Outcome& o);

    uw::Engine& engine_;
    Bot bot_;
    Options options_;
    uint64_t logged_ = 0;  // the number of the next log line to echo
    // The panels a mission ends on (the revive offer among them), looked up
    // once a mission: the bot looks at them every frame.
    std::vector<uw::Ref<uw::GameObject>> ends_;
    std::string recording_failed_;
};

void Session::record_into(record::Recording& recording) {
    bot_.after_each_frame([this, &recording] {
        if (engine_.active_scene_index() != scene_index::kMission || !recording_failed_.empty()) return;
        std::string why;
        if (!recording.frame(engine_, why)) {
            recording_failed_ = why;
            std::fprintf(stderr, "underworld autoplay: %s\n", why.c_str());
        }
    });
}

void Session::echo_log() {
    const uw::LogLines fresh = engine_.log().since(logged_);
    logged_ = engine_.log().written();
    if (!options_.verbose) return;
    if (fresh.missed() > 0)
        std::fprintf(stderr, "  (%llu lines no longer kept)\n",
                     static_cast<unsigned long long>(fresh.missed()));
    for (const uw::LogLine& l : fresh) std::fprintf(stderr, "  %s\n", uw::Log::format(l).c_str());
}

bool Session::wait_for(const std::function<bool()>& done, double seconds) {
    const double end = engine_.real_time() + seconds;
    while (!done()) {
        if (engine_.real_time() >= end) return false;
        bot_.frame();
        echo_log();
    }
    return true;
}

std::string Session::touch(const std::string& path) {
    std::string why = bot_.click(path);
    echo_log();
    return why.empty() ? why : "cannot touch " + path + ": " + why;
}

std::string Session::start() {
    engine_.load_scene(0);
    bot_.frame();
    // A fresh profile is asked for its consent first.
    wait_for([&] { return bot_.showing("Canvas/Consent/Panel") || bot_.scene_index() != 0; }, 2);
    if (bot_.showing("Canvas/Consent/Panel"))
        if (auto why = touch("Canvas/Consent/Panel/Yes"); !why.empty()) return why;
    if (!wait_for([&] { return bot_.scene_index() == 1; }, kMenuSeconds)) return "the main menu never came";
    return {};
}

bool Session::to_main_menu() {
    // Back a screen at a time: vehicle selection goes back to mission
    // selection, which goes back to the menu.
    for (int screens = 0; screens < 4; ++screens) {
        const int was = bot_.scene_index();
        switch (was) {
            case 1:
                return true;
            case 2:
            case 3:
                touch("Canvas/Back");
                break;
            case 4:
                if (bot_.showing("Canvas/LevelFailed")) {
                    touch("Canvas/LevelFailed/MainMenu");
                } else if (bot_.showing("Canvas/LevelComplete")) {
                    touch("Canvas/LevelComplete/MainMenu");
                } else if (bot_.showing("Canvas/FinalComplete")) {
                    touch("Canvas/FinalComplete/MainMenu");
                } else {
                    touch("Canvas/HUD/Pause");
                    bot_.frame();
                    touch("Canvas/Pause/MainMenu");
                }
                break;
            default:
                return false;
        }
        if (!wait_for([&] { return bot_.scene_index() != was; }, kMenuSeconds)) return false;
    }
    return bot_.scene_index() == 1;
}

std::string Session::choose_mission(int n) {
    if (auto why = touch("Canvas/Menu/Play"); !why.empty()) return why;
    if (!wait_for([&] { return bot_.scene_index() == 2; }, kMenuSeconds))
        return "mission selection never came";
    // The carousel slides the chosen mission into the middle.
    auto focused = [&] {
        const auto* select = bot_.scene()->find_first<LevelSelect>();
        return select ? select->CurrentLevel : 0;
    };
    wait_for([&] { return focused() != 0; }, 1);
    for (int tries = 0; tries < 2 * kMissionCount && focused() != n; ++tries) {
        const int was = focused();
        touch(was < n ? "Canvas/Right" : "Canvas/Left");
        wait_for([&] { return focused() != was; }, 1);
    }
    const std::string path = "Canvas/Carousel/Strip/Level" + std::to_string(n);
    const uw::GameObject* o = bot_.find(path);
    const auto* button = o ? o->get_component<uw::Button>() : nullptr;
    if (!button) return "mission selection has no mission " + std::to_string(n);
    if (!button->interactable)
        return n > 1 ? "it is locked (win mission " + std::to_string(n - 1) + " first)" : "it is locked";
    if (auto why = touch(path); !why.empty()) return why;
    if (!wait_for([&] { return bot_.scene_index() == 3; }, kMenuSeconds))
        return "vehicle selection never came";
    return {};
}

std::string Session::choose_vehicle(std::string& note) {
    const int v = options_.vehicle;
    touch("Canvas/Strip/Vehicle" + std::to_string(v));
    bot_.frame();
    if (!bot_.showing("Canvas/Play") && bot_.showing("Canvas/Buy")) {
        const int price = whole(bot_.text("Canvas/PriceTag/Price"));
        const int coins = GameCurrency::Instance().Currency();
        if (price >= 0 && coins >= price) {
            touch("Canvas/Buy");
            bot_.frame();
        }
        if (!bot_.showing("Canvas/Play")) {
            note = "vehicle " + std::to_string(v) + " costs " + std::to_string(price) +
                   " coins and the profile has " + std::to_string(coins) + ": playing vehicle 1";
            touch("Canvas/Strip/Vehicle1");
            bot_.frame();
        }
    }
    if (auto why = touch("Canvas/Play"); !why.empty()) return why;
    if (!wait_for([&] { return bot_.scene_index() == 4; }, kMenuSeconds)) return "the mission never came";
    return {};
}

bool Session::over() const {
    for (const uw::Ref<uw::GameObject>& panel : ends_)
        if (panel && panel->active_in_hierarchy()) return true;
    return false;
}

Outcome Session::walk_through(int n) {
    Outcome o;
    const double began = bot_.time();
    const Walkthrough* w = walkthrough_for(n);
    const std::function<bool()> ended = [&] { return over(); };
    size_t next = 0;
    int revived = 0;
    std::string doing;
    for (;;) {
        o.seconds = bot_.time() - began;
        if (bot_.showing("Canvas/Revive")) {
            // A potion once a mission, while there is one; else give up.
            const bool potion = revived == 0 && whole(bot_.text("Canvas/Revive/Potions")) > 0;
            touch(potion ? "Canvas/Revive/UsePotion" : "Canvas/Revive/GiveUp");
            revived += potion ? 1 : 0;
            wait_for([&] { return !bot_.showing("Canvas/Revive"); }, 5);
            continue;
        }
        if (bot_.showing("Canvas/LevelComplete") || bot_.showing("Canvas/FinalComplete")) {
            o.kind = Outcome::Kind::Won;
            return o;
        }
        if (bot_.showing("Canvas/LevelFailed")) {
            o.kind = Outcome::Kind::Lost;
            o.why = "the mission failed";
            return o;
        }
        const double left = kMissionSeconds - o.seconds;
        const int objectives = GameManager::Instance().Objectives;
        const std::string remaining = ", " + plural(objectives, "objective", "objectives") + " left";
        if (left <= 0) {
            o.kind = Outcome::Kind::NotWon;
            o.why = "out of time" + (doing.empty() ? "" : " at \"" + doing + "\"") + remaining;
            return o;
        }
        if (!w || next >= w->steps.size()) {
            // The walkthrough is over: the mission should end by itself now.
            if (wait_for(ended, kGraceSeconds)) continue;
            o.seconds = bot_.time() - began;
            o.kind = Outcome::Kind::NotWon;
            o.why = std::string(w ? "its walkthrough is done" : "it has no walkthrough") +
                    " and the mission goes on" + remaining;
            return o;
        }
        const WalkStep& step = w->steps[next];
        doing = step.say;
        const StepResult r = play_step(bot_, step, left, ended);
        echo_log();
        if (over()) continue;
        if (!r.done) {
            o.seconds = bot_.time() - began;
            o.kind = Outcome::Kind::NotWon;
            o.why = "could not " + step.say + " (" + r.why + ")" + remaining;
            return o;
        }
        ++next;
    }
}

void Session::leave(Outcome& o) {
    if (o.kind == Outcome::Kind::Won) {
        o.head_shots = GameManager::Instance().headShootBonus;
        const std::string panel =
            bot_.showing("Canvas/FinalComplete") ? "Canvas/FinalComplete" : "Canvas/LevelComplete";
        touch(panel + "/Next");
        wait_for([&] { return bot_.scene_index() == 2; }, kMenuSeconds);
    }
    to_main_menu();
}

Outcome Session::play(int n) {
    Outcome o;
    if (!to_main_menu()) {
        o.why = "the main menu is out of reach";
        return o;
    }
    if (std::string why = choose_mission(n); !why.empty()) {
        o.why = why;
        to_main_menu();
        return o;
    }
    std::string note;
    if (std::string why = choose_vehicle(note); !why.empty()) {
        o.why = why;
        to_main_menu();
        return o;
    }
    if (!note.empty()) std::printf("mission %d: %s\n", n, note.c_str());
    // The player is placed while the loading panel covers the screen; the
    // briefing waits for its Play, unless the mission opens on a story
    // first (its walkthrough reads it, and closes the briefing after).
    if (!wait_for([&] { return !bot_.showing("Canvas/Loading"); }, kMenuSeconds)) {
        o.why = "the mission's loading panel never went";
        to_main_menu();
        return o;
    }
    const std::string briefing = "Canvas/WholeInstruction/Mission" + std::to_string(n);
    if (std::string why = bot_.showing(briefing) ? touch(briefing + "/Close") : std::string(); !why.empty()) {
        o.why = why;
        to_main_menu();
        return o;
    }
    ends_.clear();
    for (const char* panel :
         {"Canvas/LevelComplete", "Canvas/FinalComplete", "Canvas/LevelFailed", "Canvas/Revive"})
        ends_.emplace_back(bot_.find(panel));
    const int coins = GameCurrency::Instance().Currency();
    o = walk_through(n);
    // The reward is paid and its lines count up; then the game stops.
    if (o.kind == Outcome::Kind::Won) wait_for([&] { return engine_.time_scale() == 0; }, 10);
    o.coins = GameCurrency::Instance().Currency() - coins;
    leave(o);
    return o;
}

void Session::shop() {
    touch("Canvas/Menu/Shop");
    bot_.frame();
    if (!bot_.showing("Canvas/ShopPanel")) return;
    for (int tab = 1;; ++tab) {
        const std::string path = "Canvas/ShopPanel/Tabs/Tab" + std::to_string(tab);
        if (!bot_.find(path)) break;
        touch(path);
        bot_.frame();
        // The page on show: its buy button shows while the item is not owned.
        const uw::GameObject* items = bot_.find("Canvas/ShopPanel/Items");
        const uw::GameObject* page = nullptr;
        for (const uw::GameObject* p : items ? items->children() : std::vector<uw::GameObject*>{})
            if (p->active_in_hierarchy()) page = p;
        if (!page) continue;
        const std::string at = "Canvas/ShopPanel/Items/" + page->name();
        const int price = whole(bot_.text(at + "/Price"));
        if (!bot_.showing(at + "/Button") || price < 0 || price > GameCurrency::Instance().Currency())
            continue;
        touch(at + "/Button");
        bot_.frame();
        if (bot_.showing("Canvas/ShopPanel/NotEnough")) touch("Canvas/ShopPanel/NotEnough/Ok");
    }
    touch("Canvas/ShopPanel/Back");
    wait_for([&] { return bot_.scene_index() == 1 && !bot_.showing("Canvas/ShopPanel"); }, kMenuSeconds);
}

// A directory made for one run, removed with everything in it after.
struct TempDir {
    std::string path;
    ~TempDir() {
        if (path.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// A settings store in `dir`, or in a fresh directory of its own.
std::unique_ptr<uw::DiskStore> open_store(const Options& options, TempDir& temp_dir, std::string& error) {
    std::string dir;
    if (options.data_dir) {
        const auto resolved = uw::resolve_data_dir(options.data_dir, error);
        if (!resolved) return nullptr;
        dir = *resolved;
    } else {
        std::error_code ec;
        std::string base = std::filesystem::temp_directory_path(ec).string();
        if (ec) base = "/tmp";
        std::string pattern = base + "/underworld-autoplay-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            error = "cannot make a data directory in " + base;
            return nullptr;
        }
        temp_dir.path = dir = pattern;
    }
    auto store = uw::DiskStore::open(dir, error);
    if (!store) error = "cannot open the saves in " + dir + ": " + error;
    return store;
}

}  // namespace

bool parse_options(int argc, char** argv, Options& out, std::string& error) {
    bool all = false, one = false;
    record::OptionReader record;
    for (int i = 2; i < argc; ++i) {
        switch (record.read(argc, argv, i, error)) {
            case record::OptionReader::Word::Taken:
                continue;
            case record::OptionReader::Word::Bad:
                return false;
            case record::OptionReader::Word::NotOurs:
                break;
        }
        const std::string_view a = argv[i];
        auto value = [&](std::string_view& v) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                error = std::string(a) + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string_view v;
        long long n = 0;
        auto number = [&](long long lo, long long hi, const char* what) {
            if (cli::read_whole(v, lo, hi, n) == cli::Reading::Ok) return true;
            error = std::string(a) + " needs " + what + " from " + std::to_string(lo) + " to " +
                    std::to_string(hi) + ", got '" + std::string(v) + "'";
            return false;
        };
        if (a == "--all") {
            all = true;
        } else if (a == "--verbose") {
            out.verbose = true;
        } else if (a == "--mission") {
            if (!value(v)) return false;
            if (!number(1, kMissionCount, "a mission number")) return false;
            out.mission = static_cast<int>(n);
            one = true;
        } else if (a == "--vehicle") {
            if (!value(v)) return false;
            if (!number(1, 3, "a vehicle number")) return false;
            out.vehicle = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!number(0, cli::kMaxSeed, "a whole number")) return false;
            out.seed = static_cast<uint64_t>(n);
        } else if (a == "--data-dir") {
            if (!value(v)) return false;
            out.data_dir = std::string(v);
        } else if (a == "--replay-out") {
            if (!value(v)) return false;
            out.replay_out = std::string(v);
        } else {
            error = "unknown option '" + std::string(a) + "'";
            return false;
        }
    }
    if (all && one) {
        error = "--mission and --all: play one mission or all of them";
        return false;
    }
    out.record = record.finish(error);
    return error.empty();
}

int autoplay_command(int argc, char** argv) {
    if (cli::asks_for_help(argc, argv)) return cli::print_help(cli::kAutoplay);
    Options options;
    std::string error;
    if (!parse_options(argc, argv, options, error)) {
        std::fprintf(stderr, "underworld autoplay: %s\n", error.c_str());
        return 2;
    }
    std::optional<replay::ReplayFile> replay_file;
    if (options.replay_out) {
        replay_file = replay::ReplayFile::open({}, options.replay_out, error);
        if (!replay_file) {
            std::fprintf(stderr, "underworld autoplay: %s\n", error.c_str());
            return 2;
        }
    }
    std::unique_ptr<record::Recording> pictures;
    if (options.record) {
        pictures = record::Recording::start(*options.record, kFrameTime, error);
        if (!pictures) {
            std::fprintf(stderr, "underworld autoplay: %s\n", error.c_str());
            return 2;
        }
    }
    TempDir temp_dir;  // outlives the engine, which closes the store
    auto store = open_store(options, temp_dir, error);
    if (!store) {
        std::fprintf(stderr, "underworld autoplay: %s\n", error.c_str());
        return 1;
    }
    if (const std::string lost = store->lost_settings_notice(); !lost.empty())
        std::fprintf(stderr, "underworld autoplay: %s\n", lost.c_str());

    const auto began = std::chrono::steady_clock::now();
    int won = 0, asked = 0;
    bool unsaved = false, unrecorded = false;
    double after_first = 0;
    {
        uw::EngineOptions engine_options;
        engine_options.seed = options.seed;
        engine_options.frame_time = kFrameTime;
        uw::Engine engine(engine_options);
        engine.install<uw::SettingsStore>(std::move(store));
        register_content(engine);
        std::optional<replay::SessionRecording> recording;
        if (replay_file)
            recording.emplace(engine, std::move(*replay_file), options.seed, scene_index::kLoading);
        Session session(engine, options);
        if (pictures) session.record_into(*pictures);
        if (std::string why = session.start(); !why.empty()) {
            std::fprintf(stderr, "underworld autoplay: %s\n", why.c_str());
            return 1;
        }
        const int first = options.mission ? options.mission : 1;
        const int last = options.mission ? options.mission : kMissionCount;
        for (int n = first; n <= last; ++n) {
            // Between missions, what the coins buy makes the next easier.
            if (n > first) session.shop();
            const Outcome o = session.play(n);
            ++asked;
            if (o.kind == Outcome::Kind::Won) ++won;
            std::printf("%s\n", o.line(n).c_str());
            std::fflush(stdout);
            if (n == first) after_first = peak_resident_mib();
        }
        std::printf("%d of %d missions won\n", won, asked);
        std::fflush(stdout);

        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        const double game = engine.time();
        std::fprintf(
            stderr,
            "autoplay: %.1f s of game time in %.2f s of wall time (%.0f times real time); peak resident "
            "memory %.1f MiB after the first mission, %.1f MiB at the end\n",
            game, wall, wall > 0 ? game / wall : 0.0, after_first, peak_resident_mib());
        if (pictures) {
            std::string why;
            if (pictures->finish(why))
                std::fprintf(stderr, "autoplay: %s\n", pictures->done().c_str());
            else
                std::fprintf(stderr, "underworld autoplay: %s\n", why.c_str());
            unrecorded = !session.recording_failed().empty() || !why.empty();
        }
        // Missions won on a disk that took none of it are not a success.
        const uw::SaveStatus saving = engine.service<uw::SettingsStore>().save_status();
        if (saving.failed_flushes > 0) {
            std::fprintf(stderr, "underworld autoplay: %s\n", saving.summary().c_str());
            unsaved = true;
        }
    }
    return won == asked && !unsaved && !unrecorded ? 0 : 1;
}

}  // namespace autoplay
