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
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/cli/Output.h"
#include "app/cli/Usage.h"
#include "app/scenario/JUnit.h"
#include "app/scenario/Runner.h"
#include "app/scenario/Script.h"
#include "platform/store/DataDir.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: %s\n", cli::kRun.line);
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
    put(out, std::to_string(r.resume_at));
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
        r.resume_at = std::stoul(f);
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

double wall_clock() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool report_junit(const std::string& path, const std::vector<scenario::Outcome>& outcomes) {
    if (path.empty()) return true;
    const std::string why = scenario::write_junit(path, outcomes);
    if (why.empty()) return true;
    std::fprintf(stderr, "underworld run: %s\n", why.c_str());
    return false;
}

// A script from its start to its end, in as many processes as it has
// restarts, one after another on the same data directory.
scenario::RunResult run_whole(const scenario::Script& script, scenario::RunOptions options) {
    scenario::RunResult total;
    // The saves outlive each process of the script, so the directory is
    // made (and removed) here when none was given.
    std::string temp;
    if (options.data_dir.empty()) {
        std::error_code ec;
        std::string base = std::filesystem::temp_directory_path(ec).string();
        if (ec) base = "/tmp";
        temp = base + "/underworld-run-XXXXXX";
        if (!::mkdtemp(temp.data())) {
            total.failed = 1;
            total.failures.push_back(script.file + ": cannot make a temporary data directory in " + base);
            total.output = total.failures.back() + "\n0 passed, 1 failed\n";
            std::fputs(total.output.c_str(), stdout);
            return total;
        }
        options.data_dir = temp;
    }
    for (;;) {
        options.passed_before = total.passed;
        options.failed_before = total.failed;
        const scenario::RunResult part = run_isolated(script, options);
        total.passed += part.passed;
        total.failed += part.failed;
        total.failures.insert(total.failures.end(), part.failures.begin(), part.failures.end());
        total.output += part.output;
        total.engine_seconds += part.engine_seconds;
        total.game_seconds += part.game_seconds;
        total.frames += part.frames;
        if (part.resume_at == 0) break;
        options.first_step = part.resume_at;
    }
    if (!temp.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(temp, ec);
    }
    return total;
}

}  // namespace

int run_command(int argc, char** argv) {
    if (cli::asks_for_help(argc, argv)) return cli::print_help(cli::kRun);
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
    // Nothing runs when the report could not be written where it is asked for.
    if (const std::string why = junit.empty() ? "" : scenario::junit_target_error(junit); !why.empty()) {
        std::fprintf(stderr, "underworld run: --junit %s\n", why.c_str());
        return 2;
    }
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
    std::vector<scenario::Outcome> outcomes(files.size());
    bool malformed = false;
    for (size_t i = 0; i < files.size(); ++i) {
        outcomes[i].file = files[i];
        const double began = wall_clock();
        if (!scenario::load_script(files[i], scripts[i], outcomes[i].error)) {
            std::fprintf(stderr, "%s\n", outcomes[i].error.c_str());
            outcomes[i].kind = scenario::Outcome::Kind::Malformed;
            malformed = true;
        }
        outcomes[i].wall_seconds = wall_clock() - began;
    }
    if (malformed) {
        for (auto& o : outcomes)
            if (o.kind == scenario::Outcome::Kind::Ran) o.kind = scenario::Outcome::Kind::NotRun;
        report_junit(junit, outcomes);
        return 2;
    }

    int passed = 0, failed = 0;
    for (size_t i = 0; i < scripts.size(); ++i) {
        const auto& s = scripts[i];
        if (scripts.size() > 1) std::printf("== %s\n", s.file.c_str());
        const double began = wall_clock();
        outcomes[i].result = run_whole(s, options);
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
