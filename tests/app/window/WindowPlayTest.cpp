// `underworld play --window` as a player plays it: on an X server of the
// test's own (Xvfb), its mouse and keys pressed there (xdotool), its
// window photographed (ImageMagick's import), the game's own state read
// from its diagnostic lines. It plays on a clock the test drives
// (UNDERWORLD_CLOCK_FD): each stretch of game time runs once the keys and
// clicks sent before it are in, as fast as its frames go, so the test
// takes what the frames take rather than the seconds they stand for. From a fresh data folder: the consent
// question, the main menu, mission and vehicle selection, mission 1's
// story and briefing, a walk up the street to the friend, shots, the pause
// panel; then the window closed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/Content.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/ui/UiRect.h"
#include "profile/SceneIndex.h"
#include "support/Files.h"
#include "support/Program.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280, kHeight = 720;

bool have(const char* tool) {
    const std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// A child process with its standard error read line by line.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::vector<std::string>& env) {
        int err[2], clock[2];
        if (pipe(err) != 0) return;
        if (pipe(clock) != 0) return;
        std::vector<char*> argv, envp;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> env_text = env;
        for (std::string& e : env_text) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(err[1], 2);
            dup2(err[1], 1);
            dup2(clock[0], 3);
            close(err[0]);
            close(err[1]);
            close(clock[0]);
            close(clock[1]);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(err[1]);
        close(clock[0]);
        fd_ = err[0];
        clock_ = clock[1];
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    }
    ~Child() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) close(fd_);
        if (clock_ >= 0) close(clock_);
    }
    bool started() const { return pid_ > 0; }

    // Runs `seconds` of game time once `presses` keys and mouse buttons in
    // all (downs and ups) have come in, and waits for its picture.
    bool run(double seconds, int presses) {
        const std::string line = std::to_string(seconds) + " " + std::to_string(presses) + "\n";
        if (write(clock_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return false;
        // Looked for apart from the lines a test waits for, which it leaves.
        const std::string mark = "window: clock " + std::to_string(++stretches_);
        const auto until = Clock::now() + std::chrono::seconds(60);
        for (;;) {
            for (; clock_seen_ < lines_.size(); ++clock_seen_)
                if (lines_[clock_seen_] == mark) return true;
            if (Clock::now() >= until || !pump(0.05)) return false;
        }
    }
    // Runs half a second at a time, up to `seconds`, until a line not seen
    // before holds `text`.
    bool run_until(const std::string& text, double seconds, int presses) {
        for (double t = 0; t < seconds; t += 0.5) {
            if (!run(0.5, presses)) return false;
            if (wait_for(text, 0)) return true;
        }
        return false;
    }
    pid_t pid() const { return pid_; }

    // Reads what it wrote for up to `seconds`, until a line not seen
    // before holds `text`.
    bool wait_for(const std::string& text, double seconds) {
        return wait_for_line([&](const std::string& l) { return l.find(text) != std::string::npos; },
                             seconds);
    }
    bool wait_for_line(const std::function<bool(const std::string&)>& test, double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            for (size_t n = consumed_; n < lines_.size(); ++n)
                if (test(lines_[n])) {
                    consumed_ = n + 1;
                    return true;
                }
            if (Clock::now() >= until || !pump(0.05)) return false;
        }
    }
    // Reads for a while.
    void settle(double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until && pump(0.05)) {
        }
    }
    // Waits for it to exit; its status, -1 when it did not in time.
    int exit_status(double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
            pump(0.02);
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
        }
        return -1;
    }
    std::string tail() const {
        std::string out;
        const size_t from = lines_.size() > 30 ? lines_.size() - 30 : 0;
        for (size_t n = from; n < lines_.size(); ++n) out += lines_[n] + "\n";
        return out;
    }

private:
    bool pump(double seconds) {
        pollfd p{fd_, POLLIN, 0};
        poll(&p, 1, static_cast<int>(seconds * 1000));
        char buf[4096];
        for (;;) {
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) return n < 0;  // nothing more now (EAGAIN) or the end
            partial_.append(buf, static_cast<size_t>(n));
            size_t nl = 0;
            while ((nl = partial_.find('\n')) != std::string::npos) {
                lines_.push_back(partial_.substr(0, nl));
                partial_.erase(0, nl + 1);
            }
        }
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    int clock_ = -1;
    int stretches_ = 0;
    size_t clock_seen_ = 0;
    bool exited_ = false;
    std::string partial_;
    std::vector<std::string> lines_;
    size_t consumed_ = 0;
};

// An X server of its own, on the first free display.
class Xserver {
public:
    Xserver() {
        int fd[2];
        if (pipe(fd) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fd[0]);
            const std::string displayfd = std::to_string(fd[1]);
            const std::string screen = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24";
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", displayfd.c_str(), "-screen", "0", screen.c_str(),
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fd[1]);
        // The server writes its display number once it takes connections.
        std::string number;
        pollfd p{fd[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 10000) > 0 && read(fd[0], &c, 1) == 1 && c != '\n') number += c;
        close(fd[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~Xserver() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

    int run(const std::string& command) const {
        const std::string cmd = "DISPLAY=" + display_ + " " + command + " >/dev/null 2>&1";
        return std::system(cmd.c_str());
    }
    // Each counts the presses it makes: a button or key going down, and up.
    void click(int x, int y) {
        run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
        presses += 2;
    }
    void key(const std::string& k) {
        run("xdotool key " + k);
        presses += 2;
    }
    void key_down(const std::string& k) {
        run("xdotool keydown " + k);
        ++presses;
    }
    void key_up(const std::string& k) {
        run("xdotool keyup " + k);
        ++presses;
    }
    int presses = 0;

private:
    pid_t pid_ = -1;
    std::string display_;
};

// The screen as a player sees it, pixel by pixel.
struct Shot {
    std::vector<unsigned char> rgb;
    bool ok() const { return rgb.size() == static_cast<size_t>(kWidth) * kHeight * 3; }
    struct Pixel {
        int r, g, b;
    };
    Pixel at(int x, int y) const {
        const size_t k = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 3;
        return {rgb[k], rgb[k + 1], rgb[k + 2]};
    }
    // How many pixels of the box pass the test.
    int count(int x0, int y0, int x1, int y1, const std::function<bool(Pixel)>& test) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(kHeight, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(kWidth, x1); ++x) n += test(at(x, y)) ? 1 : 0;
        return n;
    }
};

// Takes a picture of the whole screen, keeps it as PNG for a look, and
// reads its pixels.
Shot photograph(const Xserver& x, const std::string& name) {
    const std::string png = uw::testing::test_path(name + ".png"),
                      raw = uw::testing::test_path(name + ".rgb");
    x.run("import -window root '" + png + "'");
    x.run("convert '" + png + "' -depth 8 'rgb:" + raw + "'");
    const std::string bytes = uw::testing::read_file(raw);
    Shot s;
    s.rgb.assign(bytes.begin(), bytes.end());
    std::remove(raw.c_str());
    return s;
}

// Where an element of a scene is drawn on a 1280 x 720 view: its rectangle
// on the canvas (by the rect rules), the canvas filling the view.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int cx() const { return (x0 + x1) / 2; }
    int cy() const { return (y0 + y1) / 2; }
};

Box drawn_at(int scene, const std::string& path, int frames = 2) {
    uw::Engine engine;
    register_content(engine);
    engine.load_scene(scene);
    engine.run_frames(frames);
    Box b;
    const uw::GameObject* o = engine.active_scene() ? engine.active_scene()->find_path(path) : nullptr;
    EXPECT_NE(o, nullptr) << path;
    if (!o) return b;
    const uw::UiBox u = uw::ui_frame(*o).canvas_box();
    const auto px = [](float v) { return static_cast<int>(v); };
    b = {px(u.min.x + kWidth / 2.0f), px(kHeight / 2.0f - u.max.y), px(u.max.x + kWidth / 2.0f),
         px(kHeight / 2.0f - u.min.y)};
    return b;
}

// The window's buttons are blue; the menus' backdrop is near black.
bool button_blue(Shot::Pixel p) { return p.b > 110 && p.b > p.r + 50 && p.g > 40; }
bool dark(Shot::Pixel p) { return p.r < 40 && p.g < 45 && p.b < 55; }
bool bright(Shot::Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; }

// A button drawn where its rectangle is: blue inside, from edge to edge,
// and not beyond.
void expect_button_drawn(const Shot& s, const Box& b, const char* what) {
    const int inside = s.count(b.x0 + 6, b.y0 + 6, b.x1 - 6, b.y1 - 6, button_blue);
    const int area = (b.x1 - b.x0 - 12) * (b.y1 - b.y0 - 12);
    EXPECT_GT(inside, area / 2) << what << " is not drawn inside its rectangle";
    EXPECT_GT(s.count(b.x0 + 10, b.y0 + 10, b.x1 - 10, b.y1 - 10, bright), 20) << what << "'s caption";
    EXPECT_EQ(s.count(b.x0 - 12, b.cy() - 3, b.x0 - 6, b.cy() + 3, button_blue), 0) << what << " spills left";
    EXPECT_EQ(s.count(b.x1 + 6, b.cy() - 3, b.x1 + 12, b.cy() + 3, button_blue), 0)
        << what << " spills right";
}

TEST(WindowPlay, FromConsentIntoMissionOneWalkingFiringPausingAndClosing) {
    for (const char* tool : {"Xvfb", "xdotool", "import", "convert"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (tools/deps.sh installs it)";
    const char* bin = std::getenv("UNDERWORLD_BIN");
    ASSERT_NE(bin, nullptr);
    Xserver x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    uw::testing::TempDir data;
    // Under the sanitizers, the GL driver and D-Bus that SDL loads keep
    // allocations of their own to the end, which the leak check would count
    // as the program's; the window's own code is leak-checked in process.
    Child game({bin, "play", "--window", "--verbose", "--data-dir", data.path()},
               {"DISPLAY=" + x.display(), "SDL_AUDIODRIVER=dummy", "HOME=" + data.path(),
                "PATH=/usr/bin:/bin", "ASAN_OPTIONS=detect_leaks=0", "UNDERWORLD_CLOCK_FD=3"});
    ASSERT_TRUE(game.started());
    const auto run = [&](double seconds) { return game.run(seconds, x.presses); };
    const auto run_until = [&](const std::string& text, double seconds) {
        return game.run_until(text, seconds, x.presses);
    };

    // The consent question, its buttons where their rectangles put them.
    ASSERT_TRUE(run_until("window: scene 0", 5)) << game.tail();
    ASSERT_TRUE(run(1.5)) << game.tail();
    const Box yes = drawn_at(scene_index::kLoading, "Canvas/Consent/Panel/Yes");
    expect_button_drawn(photograph(x, "consent"), yes, "Yes");
    x.click(yes.cx(), yes.cy());
    ASSERT_TRUE(run_until("window: pressed Canvas/Consent/Panel/Yes", 2)) << game.tail();

    // The main menu, after the loading texts.
    ASSERT_TRUE(run_until("window: scene 1 (MainMenu)", 20)) << game.tail();
    ASSERT_TRUE(run(1)) << game.tail();
    const Shot menu = photograph(x, "menu");
    for (const char* name : {"Play", "FreeCoins", "Shop", "RateUs", "MoreGames", "PrivacyPolicy"})
        expect_button_drawn(menu, drawn_at(scene_index::kMainMenu, std::string("Canvas/Menu/") + name), name);
    EXPECT_GT(menu.count(0, 0, kWidth, 20, dark), kWidth * 15) << "the backdrop above the title";
    const Box play = drawn_at(scene_index::kMainMenu, "Canvas/Menu/Play");
    x.click(play.cx(), play.cy());
    ASSERT_TRUE(run_until("window: scene 2", 10)) << game.tail();

    // Mission 1 in the carousel's focus, then the first vehicle.
    ASSERT_TRUE(run(1)) << game.tail();
    const Box first = drawn_at(scene_index::kLevelSelection, "Canvas/Carousel/Strip/Level1");
    x.click(first.cx(), first.cy());
    ASSERT_TRUE(run_until("window: pressed Canvas/Carousel/Strip/Level1", 2)) << game.tail();
    ASSERT_TRUE(run_until("window: scene 3", 10)) << game.tail();
    ASSERT_TRUE(run(1)) << game.tail();
    const Box ride = drawn_at(scene_index::kVehicleSelection, "Canvas/Play");
    x.click(ride.cx(), ride.cy());
    ASSERT_TRUE(run_until("window: scene 4 (Mission)", 15)) << game.tail();

    // The story so far plays first; its closing lines read with Enter
    // bring the briefing, whose Play starts the mission.
    bool read = false;
    for (int k = 0; k < 60 && !read; ++k) {
        x.key("Return");
        read = run_until("storylineDialogEnd: 1", 1);
    }
    ASSERT_TRUE(read) << game.tail();
    ASSERT_TRUE(run(1)) << game.tail();
    const Box brief = drawn_at(scene_index::kMission, "Canvas/WholeInstruction/Mission1/Close", 60);
    x.click(brief.cx(), brief.cy());
    ASSERT_TRUE(run_until("window: pressed Canvas/WholeInstruction/Mission1/Close", 2)) << game.tail();

    // Up the street to the old friend, 25 m, with the walk key held: he pays.
    x.key_down("w");
    ASSERT_TRUE(run(6.5)) << game.tail();
    x.key_up("w");
    EXPECT_TRUE(run_until("mystring: Your cut is in: 1000 coins.", 8)) << game.tail();
    // Shots with the fire key held: each spends a bullet, which the game
    // counts in its log.
    x.key_down("space");
    ASSERT_TRUE(run(1.2)) << game.tail();
    x.key_up("space");
    ASSERT_TRUE(run(0.5)) << game.tail();
    EXPECT_TRUE(game.wait_for_line(
        [](const std::string& l) {
            const size_t at = l.find("] ");
            return at != std::string::npos && at + 2 < l.size() &&
                   l.find_first_not_of("0123456789", at + 2) == std::string::npos;
        },
        0))
        << "no bullet spent: " << game.tail();
    const Shot hud = photograph(x, "mission");
    // The HUD's texts along the top (the clock, the coins, the aids), and
    // the health bar, green.
    const Box timer = drawn_at(scene_index::kMission, "Canvas/HUD/Timer", 60);
    EXPECT_GT(hud.count(timer.x0, timer.y0, timer.x1, timer.y1, bright), 40) << "the clock's text";
    const Box health = drawn_at(scene_index::kMission, "Canvas/HUD/Health", 60);
    EXPECT_GT(hud.count(health.x0, health.y0, health.x1, health.y1,
                        [](Shot::Pixel p) { return p.g > 150 && p.g > p.r + 60; }),
              (health.x1 - health.x0) * 4)
        << "the health bar";
    // R reloads what the shots spent (the HUD has no reload button: the
    // character's own reload, which the replay below must press too).
    x.key("r");
    ASSERT_TRUE(run(2)) << game.tail();

    // The pause panel over the scene: its buttons on top, the rest dimmed.
    x.key("Escape");
    ASSERT_TRUE(run_until("window: pressed Canvas/HUD/Pause", 2)) << game.tail();
    ASSERT_TRUE(run(0.5)) << game.tail();
    const Shot paused = photograph(x, "paused");
    expect_button_drawn(paused, drawn_at(scene_index::kMission, "Canvas/Pause/Resume", 60), "Resume");
    // Clear of the panel's buttons and of the HUD's.
    const auto sky = hud.at(300, 400), dim = paused.at(300, 400);
    EXPECT_LT(dim.r + dim.g + dim.b, (sky.r + sky.g + sky.b) / 2) << "the scene beneath the pause panel";

    // Closed, the game ends by itself, its progress saved.
    kill(game.pid(), SIGTERM);
    EXPECT_EQ(game.exit_status(10), 0) << game.tail();
    EXPECT_FALSE(uw::testing::read_file(data.file("settings.save")).empty());

    // The session left its replay beside the saves: every key and click
    // went through the game's input, so played back it writes the same log
    // and ends the same way.
    std::vector<std::filesystem::path> replays;
    for (const auto& e : std::filesystem::directory_iterator(data.file("replays")))
        replays.push_back(e.path());
    ASSERT_EQ(replays.size(), 1u);
    EXPECT_NE(uw::testing::read_file(replays[0].string()).find("press Reload"), std::string::npos)
        << "the reload key went past the input";
    const uw::testing::ProgramRun played =
        uw::testing::run_underworld("replay '" + replays[0].string() + "'");
    EXPECT_EQ(played.code, 0) << played.out;
    EXPECT_NE(played.out.find("replay: as the session went: the same "), std::string::npos) << played.out;
}

// Where `play` plays, by what the command line and the surroundings say.
TEST(WindowPlay, TheScreenIsChosenByTheDisplayTheInputAndTheOptions) {
    uw::testing::TempDir data;
    const std::string dir = " --data-dir '" + data.path() + "'";
    const std::string no_display = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
    struct Case {
        const char* what;
        std::string env, args;
        int code;
        const char* says;  // on standard output or error
    };
    const Case cases[] = {
        {"a window asked for with no display: a clear no", no_display, "--window", 1,
         "cannot open a window: no display to open it on"},
        {"both asked for", no_display, "--window --terminal", 2,
         "--window and --terminal cannot both be given"},
        {"a script on the input plays line by line, display or not", "DISPLAY=:4242", "", 0,
         "Type a number to click"},
        {"the terminal asked for", "DISPLAY=:4242", "--terminal", 0, "Type a number to click"},
    };
    for (const Case& c : cases) {
        const uw::testing::ProgramRun r = uw::testing::run_underworld("play " + c.args + dir, "q\n", c.env);
        EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.err;
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << c.what << "\n" << r.out << r.err;
    }
}

}  // namespace
