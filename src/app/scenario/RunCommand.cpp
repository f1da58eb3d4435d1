#include "app/scenario/RunCommand.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/Output.h"
#include "app/scenario/Runner.h"
#include "app/scenario/Script.h"
#include "platform/store/DataDir.h"

namespace {

int usage() {
    std::fputs("usage: underworld run [--junit FILE] [--data-dir DIR] SCRIPT...\n", stderr);
    return 2;
}

// ---- the result of one script, passed from the process that ran it

void put(std::string& out, const std::string& field) {
    out += std::to_string(field.size());
    out += '\n';
    out += field;
}

bool take(const std::string& in, size_t& at, std::string& field) {
    const size_t nl = in.find('\n', at);
    if (nl == std::string::npos) return false;
    const size_t n = std::stoul(in.substr(at, nl - at));
    if (nl + 1 + n > in.size()) return false;
    field = in.substr(nl + 1, n);
    at = nl + 1 + n;
    return true;
}

std::string encode(const scenario::RunResult& r) {
    std::string out;
    put(out, std::to_string(r.passed));
    put(out, std::to_string(r.failed));
    put(out, std::to_string(r.engine_seconds));
    put(out, std::to_string(r.game_seconds));
    put(out, std::to_string(r.frames));
    put(out, std::to_string(r.failures.size()));
    for (const auto& f : r.failures) put(out, f);
    put(out, r.output);
    return out;
}

bool decode(const std::string& in, scenario::RunResult& r) {
    size_t at = 0;
    std::string f;
    try {
        if (!take(in, at, f)) return false;
        r.passed = std::stoi(f);
        if (!take(in, at, f)) return false;
        r.failed = std::stoi(f);
        if (!take(in, at, f)) return false;
        r.engine_seconds = std::stod(f);
        if (!take(in, at, f)) return false;
        r.game_seconds = std::stod(f);
        if (!take(in, at, f)) return false;
        r.frames = std::stoull(f);
        if (!take(in, at, f)) return false;
        const size_t n = std::stoul(f);
        for (size_t i = 0; i < n; ++i) {
            if (!take(in, at, f)) return false;
            r.failures.push_back(f);
        }
        return take(in, at, r.output);
    } catch (const std::exception&) {
        return false;
    }
}

bool write_all(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Each script runs in a process of its own, so nothing one leaves behind
// (the game's singletons and statics) leaks into the next, and a crash of
// the game is reported as a failed scenario instead of ending the run.
scenario::RunResult run_isolated(const scenario::Script& script, const scenario::RunOptions& options) {
    std::fflush(stdout);
    std::fflush(stderr);
    int fds[2];
    scenario::RunResult r;
    if (::pipe(fds) != 0) {
        r.failed = 1;
        r.failures.push_back(script.file + ": cannot start the run: " + std::strerror(errno));
        return r;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // A run whose runner is gone (killed by a test timeout) must not
        // play on by itself.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        scenario::RunOptions streamed = options;
        streamed.echo = [](const std::string& text) {
            std::fputs(text.c_str(), stdout);
            std::fflush(stdout);
        };
        scenario::RunResult mine = scenario::run_script(script, streamed);
        // What this run printed went out from here, so it is checked here.
        if (output_checked("run", 0) != 0) {
            mine.failures.push_back(script.file + ": its output could not be written");
            ++mine.failed;
        }
        const bool ok = write_all(fds[1], encode(mine));
        ::close(fds[1]);
        std::fflush(nullptr);
        // A normal exit, so leak checkers look at the run too.
        std::exit(ok ? 0 : 3);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        r.failed = 1;
        r.failures.push_back(script.file + ": cannot start the run: " + std::strerror(errno));
        return r;
    }
    std::string data;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        data.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && decode(data, r)) return r;
    r = {};
    r.failed = 1;
    const std::string why = WIFSIGNALED(status)
                                ? "the run crashed (signal " + std::to_string(WTERMSIG(status)) + ")"
                                : "the run ended without a result";
    r.failures.push_back(script.file + ": " + why);
    r.output = why + "\n";
    std::fputs(r.output.c_str(), stdout);
    return r;
}

std::string xml(const std::string& s) {
    std::string out;
    for (const char c : s) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // XML 1.0 has no place for other control characters.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t' && c != '\r')
                    out += '?';
                else
                    out += c;
        }
    }
    return out;
}

// One script's line in the report: how it went, and how long it took on
// the wall clock.
struct Outcome {
    std::string file;
    enum class Kind { Ran, Malformed, NotRun } kind = Kind::Ran;
    scenario::RunResult result;  // Ran
    std::string error;           // Malformed: "FILE:LINE: what is wrong"
    double wall_seconds = 0;
};

std::string seconds_text(double s) {
    char t[64];
    std::snprintf(t, sizeof t, "%.3f", s);
    return t;
}

std::string junit_case(const Outcome& o) {
    std::string out = "    <testcase classname=\"scenarios\" name=\"" + xml(o.file) + "\" time=\"" +
                      seconds_text(o.wall_seconds) + "\">\n";
    switch (o.kind) {
        case Outcome::Kind::Malformed:
            out += "      <error type=\"malformed script\" message=\"" + xml(o.error) + "\">" + xml(o.error) +
                   "\n</error>\n";
            break;
        case Outcome::Kind::NotRun:
            out += "      <skipped message=\"not run: another script is malformed\"/>\n";
            break;
        case Outcome::Kind::Ran: {
            const auto& r = o.result;
            // The engine's own clocks: what the scenario covered, not what it cost.
            out += "      <properties>\n";
            out += "        <property name=\"frames\" value=\"" + std::to_string(r.frames) + "\"/>\n";
            out += "        <property name=\"game_time\" value=\"" + seconds_text(r.game_seconds) + "\"/>\n";
            out += "        <property name=\"engine_real_time\" value=\"" + seconds_text(r.engine_seconds) +
                   "\"/>\n";
            out += "      </properties>\n";
            if (r.failed > 0) {
                std::string text;
                for (const auto& f : r.failures) text += f + "\n";
                out += "      <failure message=\"" +
                       xml(std::to_string(r.passed) + " passed, " + std::to_string(r.failed) + " failed") +
                       "\">" + xml(text) + "</failure>\n";
            }
            out += "      <system-out>" + xml(r.output) + "</system-out>\n";
            break;
        }
    }
    return out + "    </testcase>\n";
}

bool write_junit(const std::string& path, const std::vector<Outcome>& outcomes) {
    int failures = 0, errors = 0, skipped = 0;
    double seconds = 0;
    for (const auto& o : outcomes) {
        failures += o.kind == Outcome::Kind::Ran && o.result.failed > 0 ? 1 : 0;
        errors += o.kind == Outcome::Kind::Malformed ? 1 : 0;
        skipped += o.kind == Outcome::Kind::NotRun ? 1 : 0;
        seconds += o.wall_seconds;
    }
    const std::string counts = "tests=\"" + std::to_string(outcomes.size()) + "\" failures=\"" +
                               std::to_string(failures) + "\" errors=\"" + std::to_string(errors) +
                               "\" skipped=\"" + std::to_string(skipped) + "\" time=\"" +
                               seconds_text(seconds) + "\"";
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<testsuites " + counts + ">\n";
    out += "  <testsuite name=\"scenarios\" " + counts + ">\n";
    for (const auto& o : outcomes) out += junit_case(o);
    out += "  </testsuite>\n</testsuites>\n";
    // Written beside and moved into place, so a reader never sees half a file.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        f << out;
        if (!f.flush()) return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

double wall_clock() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool report_junit(const std::string& path, const std::vector<Outcome>& outcomes) {
    if (path.empty() || write_junit(path, outcomes)) return true;
    std::fprintf(stderr, "underworld run: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int run_command(int argc, char** argv) {
    std::string junit;
    scenario::RunOptions options;
    std::vector<std::string> files;
    for (int i = 2; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--junit" || a == "--data-dir") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                std::fprintf(stderr, "underworld run: %s needs a value\n", argv[i]);
                return 2;
            }
            (a == "--junit" ? junit : options.data_dir) = argv[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "underworld run: unknown option '%s'\n", argv[i]);
            return usage();
        } else {
            files.emplace_back(a);
        }
    }
    if (files.empty()) return usage();
    if (!options.data_dir.empty()) {
        std::string error;
        const auto dir = uw::resolve_data_dir(options.data_dir, error);
        if (!dir) {
            std::fprintf(stderr, "underworld run: %s\n", error.c_str());
            return 2;
        }
        options.data_dir = *dir;
    }

    // Every script is checked before any of them runs.
    std::vector<scenario::Script> scripts(files.size());
    std::vector<Outcome> outcomes(files.size());
    bool malformed = false;
    for (size_t i = 0; i < files.size(); ++i) {
        outcomes[i].file = files[i];
        const double began = wall_clock();
        if (!scenario::load_script(files[i], scripts[i], outcomes[i].error)) {
            std::fprintf(stderr, "%s\n", outcomes[i].error.c_str());
            outcomes[i].kind = Outcome::Kind::Malformed;
            malformed = true;
        }
        outcomes[i].wall_seconds = wall_clock() - began;
    }
    if (malformed) {
        for (auto& o : outcomes)
            if (o.kind == Outcome::Kind::Ran) o.kind = Outcome::Kind::NotRun;
        report_junit(junit, outcomes);
        return 2;
    }

    int passed = 0, failed = 0;
    for (size_t i = 0; i < scripts.size(); ++i) {
        const auto& s = scripts[i];
        if (scripts.size() > 1) std::printf("== %s\n", s.file.c_str());
        const double began = wall_clock();
        outcomes[i].result = run_isolated(s, options);
        outcomes[i].wall_seconds = wall_clock() - began;
        passed += outcomes[i].result.passed;
        failed += outcomes[i].result.failed;
    }
    if (scripts.size() > 1)
        std::printf("%d passed, %d failed in %zu scenarios\n", passed, failed, scripts.size());
    std::fflush(stdout);
    if (!report_junit(junit, outcomes)) return 1;
    return failed == 0 ? 0 : 1;
}
