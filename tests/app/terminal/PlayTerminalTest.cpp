// `underworld play` on a terminal, driven through a pseudo-terminal the way
// a player at a keyboard drives it, and read back through a small terminal
// that keeps the screen as it would show.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/Files.h"
#include "support/Program.h"
#include "support/VirtualTerminal.h"

namespace {

using Clock = std::chrono::steady_clock;

class Pty {
public:
    Pty(const std::vector<std::string>& args, int width, int height) : vt_(width, height) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // The environment is made before the fork: the child only execs.
        std::vector<std::string> env_text = {"TERM=xterm-256color", "LC_ALL=C.UTF-8", "LANG=C.UTF-8",
                                             "HOME=" + ::testing::TempDir()};
        std::vector<char*> envp;
        for (std::string& e : env_text) envp.push_back(e.data());
        envp.push_back(nullptr);
        winsize size{};
        size.ws_col = static_cast<unsigned short>(width);
        size.ws_row = static_cast<unsigned short>(height);
        pid_ = forkpty(&fd_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        if (fd_ >= 0) fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    }
    ~Pty() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) close(fd_);
    }
    bool started() const { return pid_ > 0 && fd_ >= 0; }

    // Reads what the program writes for up to `seconds`.
    void pump(double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        do {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 10) > 0) drain();
        } while (Clock::now() < until);
    }
    // Reads until the screen holds what `ok` looks for, or the time is up.
    bool wait_until(const std::function<bool()>& ok, double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
            pump(0.05);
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
    }
    // The program's exit status, or -1 when it is still running after
    // `seconds`.
    int wait_exit(double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
            pump(0.05);
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
        }
        return -1;
    }
    const uw::testing::VirtualTerminal& screen() const { return vt_; }

private:
    void drain() {
        char buf[4096];
        for (;;) {
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) return;
            vt_.feed(std::string_view(buf, static_cast<size_t>(n)));
        }
    }

    uw::testing::VirtualTerminal vt_;
    pid_t pid_ = -1;
    int fd_ = -1;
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
    // Of this run's own: test programs of other builds may run beside it.
    const std::string dir = uw::testing::test_path("saves");
    std::filesystem::remove_all(dir);
    // A profile whose friend of the first mission has paid: the mission
    // opens on the gunfight, without the story so far, which would take
    // half a minute of the terminal's real time.
    const std::string setup = uw::testing::test_path("setup.scn");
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
        pty.pump(0.05);
    }
    EXPECT_TRUE(pty.wait_until([&] { return first_ground_row(vt) != before; }, 2)) << "the map did not move\n"
                                                                                   << vt.text();

    // Fire once: a bullet leaves the clip.
    pty.type(" ");
    EXPECT_TRUE(pty.wait_for("Pistol 11/12", 3)) << vt.text();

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
    const uw::testing::ProgramRun played =
        uw::testing::run_underworld("replay '" + replays[0].string() + "'");
    EXPECT_EQ(played.code, 0) << played.out;
    EXPECT_NE(played.out.find("replay: as the session went: the same "), std::string::npos) << played.out;
}

TEST(PlayTerminal, ATerminalTooSmallSaysWhatItNeedsAndQQuits) {
    const char* bin = std::getenv("UNDERWORLD_BIN");
    ASSERT_NE(bin, nullptr);
    const std::string dir = ::testing::TempDir() + "uw_play_small";
    std::filesystem::remove_all(dir);
    Pty pty({bin, "play", "--data-dir", dir}, 60, 20);
    ASSERT_TRUE(pty.started());
    ASSERT_TRUE(pty.wait_for("at least 80 x 24")) << pty.screen().text();
    EXPECT_TRUE(pty.screen().contains("60 x 20")) << pty.screen().text();
    pty.type("qy");
    EXPECT_EQ(pty.wait_exit(5), 0) << pty.screen().text();
}

}  // namespace
