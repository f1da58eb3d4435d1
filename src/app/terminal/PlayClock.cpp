#include "app/terminal/PlayClock.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace terminal {

namespace {

using Steady = std::chrono::steady_clock;

// The longest stretch one line asks for, as `w` in line mode allows.
constexpr double kMaxStretch = 3600;
constexpr size_t kMaxLine = 64;
// How long a stretch waits for the keys it counts on before it runs anyway.
constexpr double kKeysWait = 5;

class WallClock : public PlayClock {
public:
    explicit WallClock(int poll_ms) : poll_ms_(poll_ms) {}
    std::vector<TerminalEvent> wait(Terminal& terminal) override { return terminal.read(poll_ms_); }
    double now() const override { return std::chrono::duration<double>(Steady::now() - start_).count(); }

private:
    int poll_ms_;
    Steady::time_point start_ = Steady::now();
};

class DrivenClock : public PlayClock {
public:
    DrivenClock(int fd, double step) : fd_(fd), step_(step) {}

    std::vector<TerminalEvent> wait(Terminal& terminal) override {
        std::vector<TerminalEvent> out;
        if (left_ <= 0) {
            if (stretches_ > 0) mark();
            double seconds = 0;
            uint64_t keys = 0;
            if (!next_stretch(terminal, out, seconds, keys)) return out;
            wait_for_keys(terminal, out, keys);
            left_ = seconds;
            ++stretches_;
        }
        take(out, terminal.read(0));
        const double step = std::min(left_, step_);
        now_ += step;
        left_ -= step;
        return out;
    }
    double now() const override { return now_; }
    bool must_draw() const override { return left_ <= 0; }
    bool over() const override { return over_; }
    std::string failure() const override { return failure_; }

private:
    void take(std::vector<TerminalEvent>& out, const std::vector<TerminalEvent>& events) {
        for (const TerminalEvent& e : events) {
            if (e.kind == TerminalEvent::Kind::Key || e.kind == TerminalEvent::Kind::Click) ++keys_;
            out.push_back(e);
        }
    }
    static bool stopped(const std::vector<TerminalEvent>& events) {
        return std::any_of(events.begin(), events.end(),
                           [](const TerminalEvent& e) { return e.kind == TerminalEvent::Kind::Stop; });
    }
    // The screen of the stretch just run is out: after everything drawn.
    void mark() const {
        std::fprintf(stdout, "\x1b]7777;%llu\x07", static_cast<unsigned long long>(stretches_));
        std::fflush(stdout);
    }

    // Reads the next line, taking the terminal's events meanwhile (a stop
    // signal or Ctrl-C still ends play). False when play must end.
    bool next_stretch(Terminal& terminal, std::vector<TerminalEvent>& out, double& seconds, uint64_t& keys) {
        for (;;) {
            const size_t nl = pending_.find('\n');
            if (nl != std::string::npos) {
                const std::string line = pending_.substr(0, nl);
                pending_.erase(0, nl + 1);
                return parse(line, seconds, keys);
            }
            if (pending_.size() > kMaxLine) return fail("a line longer than " + std::to_string(kMaxLine));
            take(out, terminal.read(0));
            if (stopped(out)) return false;
            pollfd p[2] = {{fd_, POLLIN, 0}, {0, POLLIN, 0}};
            // Not forever: a stop signal between the read and the poll is
            // seen at the next look.
            if (::poll(p, 2, 100) <= 0 || !(p[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[256];
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) {
                over_ = true;  // the driver is done
                return false;
            }
            pending_.append(buf, static_cast<size_t>(n));
        }
    }

    bool parse(const std::string& line, double& seconds, uint64_t& keys) {
        char* end = nullptr;
        seconds = std::strtod(line.c_str(), &end);
        const char* rest = end;
        const bool time_ok =
            end != line.c_str() && std::isfinite(seconds) && seconds >= 0 && seconds <= kMaxStretch;
        errno = 0;
        const unsigned long long k = std::strtoull(rest, &end, 10);
        while (*end == ' ' || *end == '\r') ++end;
        if (!time_ok || end == rest || *end != 0 || errno != 0 || std::strchr(rest, '-'))
            return fail("'" + line +
                        "' is not SECONDS KEYS (seconds from 0 to 3600, a whole number of keys)");
        keys = k;
        return true;
    }

    void wait_for_keys(Terminal& terminal, std::vector<TerminalEvent>& out, uint64_t keys) {
        const auto until = Steady::now() + std::chrono::duration<double>(kKeysWait);
        while (keys_ < keys && !stopped(out) && Steady::now() < until) take(out, terminal.read(10));
    }

    bool fail(const std::string& why) {
        failure_ = "UNDERWORLD_CLOCK_FD: " + why;
        over_ = true;
        return false;
    }

    int fd_;
    double step_;
    double now_ = 0, left_ = 0;
    uint64_t keys_ = 0;       // keys and clicks taken from the terminal
    uint64_t stretches_ = 0;  // asked for so far
    std::string pending_;
    bool over_ = false;
    std::string failure_;
};

}  // namespace

std::unique_ptr<PlayClock> PlayClock::make(int poll_ms, double step, std::string& error) {
    const char* fd_text = std::getenv("UNDERWORLD_CLOCK_FD");
    if (!fd_text || !*fd_text) return std::make_unique<WallClock>(poll_ms);
    char* end = nullptr;
    errno = 0;
    const long fd = std::strtol(fd_text, &end, 10);
    if (*end != 0 || errno != 0 || fd < 0 || fd > 1023 || ::fcntl(static_cast<int>(fd), F_GETFD) < 0) {
        error = std::string("UNDERWORLD_CLOCK_FD=") + fd_text + " is not an open descriptor";
        return nullptr;
    }
    return std::make_unique<DrivenClock>(static_cast<int>(fd), step);
}

}  // namespace terminal
