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
    DrivenClock(int fd, double step) : lines_(fd), step_(step) {}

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
    bool over() const override { return lines_.over(); }
    std::string failure() const override { return lines_.failure(); }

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
            take(out, terminal.read(0));
            if (stopped(out)) return false;
            // Not forever: a stop signal comes in meanwhile.
            switch (lines_.next(100, seconds, keys)) {
                case ClockLines::Got::Line:
                    return true;
                case ClockLines::Got::Over:
                    return false;
                case ClockLines::Got::Nothing:
                    break;
            }
        }
    }

    void wait_for_keys(Terminal& terminal, std::vector<TerminalEvent>& out, uint64_t keys) {
        const auto until = Steady::now() + std::chrono::duration<double>(ClockLines::kKeysWait);
        while (keys_ < keys && !stopped(out) && Steady::now() < until) take(out, terminal.read(10));
    }

    ClockLines lines_;
    double step_;
    double now_ = 0, left_ = 0;
    uint64_t keys_ = 0;       // keys and clicks taken from the terminal
    uint64_t stretches_ = 0;  // asked for so far
};

}  // namespace

int ClockLines::from_environment(std::string& error) {
    const char* fd_text = std::getenv("UNDERWORLD_CLOCK_FD");
    if (!fd_text || !*fd_text) return -1;
    char* end = nullptr;
    errno = 0;
    const long fd = std::strtol(fd_text, &end, 10);
    if (*end != 0 || errno != 0 || fd < 0 || fd > 1023 || ::fcntl(static_cast<int>(fd), F_GETFD) < 0) {
        error = std::string("UNDERWORLD_CLOCK_FD=") + fd_text + " is not an open descriptor";
        return -2;
    }
    return static_cast<int>(fd);
}

ClockLines::Got ClockLines::next(int wait_ms, double& seconds, uint64_t& keys) {
    if (over_) return Got::Over;
    const auto until = Steady::now() + std::chrono::milliseconds(wait_ms);
    for (;;) {
        const size_t nl = pending_.find('\n');
        if (nl != std::string::npos) {
            const std::string line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return parse(line, seconds, keys) ? Got::Line : Got::Over;
        }
        if (pending_.size() > kMaxLine) return fail("a line longer than " + std::to_string(kMaxLine));
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Steady::now()).count();
        pollfd p{fd_, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0 ||
            !(p.revents & (POLLIN | POLLHUP | POLLERR)))
            return Got::Nothing;
        char buf[256];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            over_ = true;  // the driver is done
            return Got::Over;
        }
        pending_.append(buf, static_cast<size_t>(n));
    }
}

bool ClockLines::parse(const std::string& line, double& seconds, uint64_t& keys) {
    char* end = nullptr;
    seconds = std::strtod(line.c_str(), &end);
    const char* rest = end;
    const bool time_ok =
        end != line.c_str() && std::isfinite(seconds) && seconds >= 0 && seconds <= kMaxStretch;
    errno = 0;
    const unsigned long long k = std::strtoull(rest, &end, 10);
    while (*end == ' ' || *end == '\r') ++end;
    if (!time_ok || end == rest || *end != 0 || errno != 0 || std::strchr(rest, '-')) {
        fail("'" + line + "' is not SECONDS KEYS (seconds from 0 to 3600, a whole number of keys)");
        return false;
    }
    keys = k;
    return true;
}

ClockLines::Got ClockLines::fail(const std::string& why) {
    failure_ = "UNDERWORLD_CLOCK_FD: " + why;
    over_ = true;
    return Got::Over;
}

std::unique_ptr<PlayClock> PlayClock::make(int poll_ms, double step, std::string& error) {
    const int fd = ClockLines::from_environment(error);
    if (fd == -2) return nullptr;
    if (fd < 0) return std::make_unique<WallClock>(poll_ms);
    return std::make_unique<DrivenClock>(fd, step);
}

}  // namespace terminal
