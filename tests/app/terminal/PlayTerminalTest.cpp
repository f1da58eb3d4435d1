// `underworld play` on a terminal, driven through a pseudo-terminal the way
// a player at a keyboard drives it, and read back through a small terminal
// that keeps the screen as it would show. The program runs on a clock the
// test drives (UNDERWORLD_CLOCK_FD): each stretch of game time runs as fast
// as its frames go and ends with its screen drawn, so the test takes what
// the frames take and every wait is in the game's seconds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/Files.h"
#include "support/Program.h"
#include "support/VirtualTerminal.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long the program may take, on the wall clock, to run one stretch of
// game time: far more than any takes, so only a program that is stuck
// fails it.
constexpr double kStretchSeconds = 60;
// The stretch a wait takes at a time, in game seconds.
constexpr double kStep = 0.1;

class Pty {
public:
    Pty(const std::vector<std::string>& args, int width, int height, const std::string& clock_env = "")
        : vt_(width, height) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // The environment is made before the fork: the child only execs.
        std::vector<std::string> env_text = {"TERM=xterm-256color", "LC_ALL=C.UTF-8", "LANG=C.UTF-8",
                                             "HOME=" + ::testing::TempDir(),
                                             clock_env.empty() ? "UNDERWORLD_CLOCK_FD=3" : clock_env};
        std::vector<char*> envp;
        for (std::string& e : env_text) envp.push_back(e.data());
        envp.push_back(nullptr);
        int clock[2] = {-1, -1};
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, clock) != 0) return;
        winsize size{};
        size.ws_col = static_cast<unsigned short>(width);
        size.ws_row = static_cast<unsigned short>(height);
        pid_ = forkpty(&fd_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            ::close(clock[0]);
            if (clock[1] != 3) {
                ::dup2(clock[1], 3);
                ::close(clock[1]);
            }
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        ::close(clock[1]);
        clock_ = clock[0];
        if (fd_ >= 0) fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    }
    ~Pty() {
        if (clock_ >= 0) ::close(clock_);
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) close(fd_);
    }
    bool started() const { return pid_ > 0 && fd_ >= 0 && clock_ >= 0; }

    // Lets `seconds` of game time pass, once the program has every key
    // typed so far, and reads the screen it draws at the end. False when
    // the program is gone (or stuck).
    bool advance(double seconds) {
        return ask(std::to_string(seconds) + " " + std::to_string(typed_) + "\n");
    }
    // Lets game time pass until the screen holds what `ok` looks for, at
    // most `seconds` of it.
    bool wait_until(const std::function<bool()>& ok, double seconds) {
        for (double waited = 0; waited < seconds; waited += kStep) {
            if (!advance(kStep)) break;
            if (ok()) return true;
        }
        return ok();
    }
    bool wait_for(std::string_view text, double seconds = 10) {
        return wait_until([&] { return vt_.contains(text); }, seconds);
    }
    void type(std::string_view keys) {
        for (char c : keys) {
            ssize_t n = write(fd_, &c, 1);
            (void)n;
        }
        typed_ += keys.size();  // every key the tests type is one byte
    }
    // The program's exit status once it has ended within `seconds` of game
    // time; -1 when it is still running.
    int wait_exit(double seconds) {
        for (double waited = 0; waited <= seconds; waited += kStep) {
            if (int status = 0; waitpid(pid_, &status, WNOHANG) == pid_) return ended(status);
            if (!advance(kStep)) break;  // gone: it ended or is ending
        }
        const auto until = Clock::now() + std::chrono::duration<double>(kStretchSeconds);
        while (Clock::now() < until) {
            pump(0.01);
            if (int status = 0; waitpid(pid_, &status, WNOHANG) == pid_) return ended(status);
        }
        return -1;
    }
    const uw::testing::VirtualTerminal& screen() const { return vt_; }
    void close_clock() {
        ::close(clock_);
        clock_ = -1;
    }
    // A line for the clock as it is, right or wrong.
    bool ask(const std::string& line) {
        if (::send(clock_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
            return false;
        const std::string mark = "\x1b]7777;" + std::to_string(++stretches_) + "\x07";
        const auto until = Clock::now() + std::chrono::duration<double>(kStretchSeconds);
        while (Clock::now() < until) {
            const size_t at = raw_.find(mark);
            if (at != std::string::npos) {
                raw_.erase(0, at + mark.size());
                return true;
            }
            if (!pump(0.01)) return false;
        }
        return false;
    }

private:
    int ended(int status) {
        exited_ = true;
        drain();
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Reads what arrives within `seconds`; false once the program has
    // closed the terminal.
    bool pump(double seconds) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(seconds * 1000)) <= 0) return true;
        return drain();
    }
    bool drain() {
        char buf[4096];
        for (;;) {
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n < 0 && errno == EAGAIN) return true;
            if (n <= 0) return false;
            const std::string_view got(buf, static_cast<size_t>(n));
            vt_.feed(got);
            raw_.append(got);
        }
    }

    uw::testing::VirtualTerminal vt_;
    pid_t pid_ = -1;
    int fd_ = -1;
    int clock_ = -1;
    size_t typed_ = 0;
    unsigned long long stretches_ = 0;
    std::string raw_;  // what the program wrote since the last mark
    bool exited_ = false;
};

// The row of the first dot of the map's ground grid below the status rows:
// where the ground lies under the player.
int first_ground_row(const uw::testing::VirtualTerminal& vt) {
    for (int y = 2; y < vt.height() - 4; ++y)
        if (vt.row(y).find("·") != std::string::npos) return y;
    return -1;
}

TEST(PlayTerminal, FromTheConsentQuestionIntoAMissionMovingFiringPausingAndQuitting) {
    const char* bin = std::getenv("UNDERWORLD_BIN");
    ASSERT_NE(bin, nullptr) << "UNDERWORLD_BIN is not set";
    const uw::testing::TempDir temp;  // of its own: other checkouts may run this test at the same time
    const std::string dir = temp.file("saves");
    // A profile whose friend of the first mission has paid: the mission
    // opens on the gunfight, without the story so far, which would take
    // half a minute of game time.
    const std::string setup = temp.file("setup.scn");
    std::ofstream(setup) << "start 0\nstore set int isFriendDone 100\n";
    ASSERT_EQ(
        std::system(
            ("'" + std::string(bin) + "' run --data-dir '" + dir + "' '" + setup + "' >/dev/null").c_str()),
        0);
    Pty pty({bin, "play", "--data-dir", dir}, 100, 30);
    ASSERT_TRUE(pty.started());
    const auto& vt = pty.screen();

    // The consent question, then the loading texts run by themselves to the
    // main menu.
    ASSERT_TRUE(pty.wait_for("May our")) << vt.text();
    // A screen may arrive in more than one write: wait for its buttons too.
    EXPECT_TRUE(pty.wait_for("[1] Yes")) << vt.text();
    pty.type("1");
    ASSERT_TRUE(pty.wait_for("UNDERWORLD", 20)) << vt.text();
    ASSERT_TRUE(pty.wait_for("[1] Play")) << vt.text();

    // Play, the first mission, the first vehicle's Play.
    pty.type("1");
    ASSERT_TRUE(pty.wait_for("Choose a mission")) << vt.text();
    EXPECT_TRUE(pty.wait_for("Mission 2 (off)", 2)) << "a locked mission shows as such\n" << vt.text();
    pty.type("1");
    ASSERT_TRUE(pty.wait_for("Choose your ride")) << vt.text();
    ASSERT_TRUE(pty.wait_for("[4] Play")) << vt.text();
    pty.type("4");
    ASSERT_TRUE(pty.wait_for("See your old friend")) << vt.text();
    ASSERT_TRUE(pty.wait_for("[1] Play")) << "the briefing, once the loading panel is gone\n" << vt.text();
    EXPECT_FALSE(vt.contains("Pause")) << "the briefing covers the HUD's pause button\n" << vt.text();
    pty.type("\r");  // Enter clicks the highlighted Play
    ASSERT_TRUE(pty.wait_for("] Pause")) << vt.text();
    EXPECT_TRUE(pty.wait_for("Auto head-shot ", 2)) << vt.text();
    EXPECT_TRUE(pty.wait_for("Pistol 12/12", 2)) << vt.text();
    EXPECT_TRUE(pty.wait_for("↑", 2)) << "the player faces north\n" << vt.text();

    // Walk forward: the ground slides down the map under the player.
    const int before = first_ground_row(vt);
    for (int k = 0; k < 12; ++k) {
        pty.type("w");
        pty.advance(0.05);
    }
    EXPECT_TRUE(pty.wait_until([&] { return first_ground_row(vt) != before; }, 2)) << "the map did not move\n"
                                                                                   << vt.text();

    // Fire once: a bullet leaves the clip.
    pty.type(" ");
    EXPECT_TRUE(pty.wait_for("Pistol 11/12", 3)) << vt.text();
    // R reloads it (the HUD has no reload button: the character's own
    // reload, which the replay below must press too).
    pty.type("r");
    EXPECT_TRUE(pty.wait_for("Pistol 12/12", 5)) << vt.text();

    // Esc pauses; the pause panel covers the HUD's button.
    pty.type("\x1b");
    ASSERT_TRUE(pty.wait_for("Paused", 3)) << vt.text();
    EXPECT_TRUE(pty.wait_for("Resume", 2)) << vt.text();
    EXPECT_FALSE(vt.contains("] Pause")) << vt.text();
    EXPECT_TRUE(pty.wait_for("an advert is shown (interstitial 3)", 2)) << vt.text();

    // q asks first; y quits, and the saves are there.
    pty.type("q");
    ASSERT_TRUE(pty.wait_for("Quit underworld?", 3)) << vt.text();
    pty.type("y");
    EXPECT_EQ(pty.wait_exit(5), 0) << vt.text();
    EXPECT_TRUE(std::filesystem::exists(dir + "/settings.save"));

    // The session left its replay beside the saves: played back, its keys
    // land on the same frames, so the game writes the same log and the
    // session ends the same way.
    std::vector<std::filesystem::path> replays;
    for (const auto& e : std::filesystem::directory_iterator(dir + "/replays")) replays.push_back(e.path());
    ASSERT_EQ(replays.size(), 1u);
    EXPECT_NE(uw::testing::read_file(replays[0].string()).find("press Reload"), std::string::npos)
        << "the reload key went past the input, so the replay cannot press it";
    const uw::testing::ProgramRun played =
        uw::testing::run_underworld("replay '" + replays[0].string() + "'");
    EXPECT_EQ(played.code, 0) << played.out;
    EXPECT_NE(played.out.find("replay: as the session went: the same "), std::string::npos) << played.out;
}

TEST(PlayTerminal, ATerminalTooSmallSaysWhatItNeedsAndQQuits) {
    const char* bin = std::getenv("UNDERWORLD_BIN");
    ASSERT_NE(bin, nullptr);
    const uw::testing::TempDir temp;
    const std::string dir = temp.file("saves");
    Pty pty({bin, "play", "--data-dir", dir}, 60, 20);
    ASSERT_TRUE(pty.started());
    ASSERT_TRUE(pty.wait_for("at least 80 x 24")) << pty.screen().text();
    EXPECT_TRUE(pty.screen().contains("60 x 20")) << pty.screen().text();
    pty.type("qy");
    EXPECT_EQ(pty.wait_exit(5), 0) << pty.screen().text();
}

// The test's clock is input from outside too: what it cannot read ends
// play with a clear error, and its end ends play.
TEST(PlayTerminal, TheDrivingClockIsCheckedAndItsEndEndsPlay) {
    const char* bin = std::getenv("UNDERWORLD_BIN");
    ASSERT_NE(bin, nullptr);
    const uw::testing::TempDir temp;
    const std::string dir = temp.file("saves");
    struct Case {
        const char* what;
        std::string env, line;
        int code;
        std::string says;
    };
    const Case cases[] = {
        {"no such descriptor", "UNDERWORLD_CLOCK_FD=99", "", 2,
         "underworld play: UNDERWORLD_CLOCK_FD=99 is not an open descriptor"},
        {"not a stretch", "", "soon 1\n", 2,
         "underworld play: UNDERWORLD_CLOCK_FD: 'soon 1' is not SECONDS KEYS"},
        {"too long a stretch", "", "3601 0\n", 2, "'3601 0' is not SECONDS KEYS"},
        {"no keys counted", "", "1\n", 2, "'1' is not SECONDS KEYS"},
        {"a line without end", "", std::string(100, '1'), 2, "a line longer than 64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir);
        Pty pty({bin, "play", "--data-dir", dir}, 100, 30, c.env);
        ASSERT_TRUE(pty.started());
        if (!c.line.empty()) {
            EXPECT_FALSE(pty.ask(c.line));
        }
        EXPECT_EQ(pty.wait_exit(1), c.code) << pty.screen().text();
        EXPECT_TRUE(pty.screen().contains(c.says)) << pty.screen().text();
    }

    // The driver gone, play ends as if the player had quit.
    std::filesystem::remove_all(dir);
    Pty pty({bin, "play", "--data-dir", dir}, 100, 30);
    ASSERT_TRUE(pty.started());
    ASSERT_TRUE(pty.wait_for("May our")) << pty.screen().text();
    pty.close_clock();
    EXPECT_EQ(pty.wait_exit(1), 0) << pty.screen().text();
}

}  // namespace
