#include "app/RunCommand.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/Runner.h"
#include "app/Script.h"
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
    put(out, std::to_string(r.seconds));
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
        r.seconds = std::stod(f);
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
        const scenario::RunResult mine = scenario::run_script(script, streamed);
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

bool write_junit(const std::string& path, const std::vector<scenario::Script>& scripts,
                 const std::vector<scenario::RunResult>& results) {
    int failed = 0;
    double seconds = 0;
    for (const auto& r : results) {
        failed += r.failed > 0 ? 1 : 0;
        seconds += r.seconds;
    }
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    char head[256];
    std::snprintf(head, sizeof head, "<testsuites tests=\"%zu\" failures=\"%d\">\n", results.size(), failed);
    out += head;
    std::snprintf(head, sizeof head,
                  "  <testsuite name=\"scenarios\" tests=\"%zu\" failures=\"%d\" time=\"%.3f\">\n",
                  results.size(), failed, seconds);
    out += head;
    for (size_t i = 0; i < results.size(); ++i) {
        const auto& r = results[i];
        char t[64];
        std::snprintf(t, sizeof t, "%.3f", r.seconds);
        out += "    <testcase classname=\"scenarios\" name=\"" + xml(scripts[i].file) + "\" time=\"" + t +
               "\">\n";
        if (r.failed > 0) {
            std::string text;
            for (const auto& f : r.failures) text += f + "\n";
            out += "      <failure message=\"" +
                   xml(std::to_string(r.passed) + " passed, " + std::to_string(r.failed) + " failed") +
                   "\">" + xml(text) + "</failure>\n";
        }
        out += "      <system-out>" + xml(r.output) + "</system-out>\n";
        out += "    </testcase>\n";
    }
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
    bool malformed = false;
    for (size_t i = 0; i < files.size(); ++i) {
        std::string error;
        if (!scenario::load_script(files[i], scripts[i], error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            malformed = true;
        }
    }
    if (malformed) return 2;

    std::vector<scenario::RunResult> results;
    int passed = 0, failed = 0;
    for (const auto& s : scripts) {
        if (scripts.size() > 1) std::printf("== %s\n", s.file.c_str());
        results.push_back(run_isolated(s, options));
        const auto& r = results.back();
        passed += r.passed;
        failed += r.failed;
    }
    if (scripts.size() > 1)
        std::printf("%d passed, %d failed in %zu scenarios\n", passed, failed, scripts.size());
    std::fflush(stdout);
    if (!junit.empty() && !write_junit(junit, scripts, results)) {
        std::fprintf(stderr, "underworld run: cannot write %s\n", junit.c_str());
        return 1;
    }
    return failed == 0 ? 0 : 1;
}
