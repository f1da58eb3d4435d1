/*
 * Chooses the save directory, creates it and tries it out before returning its path. The first
 * source that is set wins, and a failure there ends the search instead of moving on to the next.
 * The helpers report 0 or an errno value, which resolve_data_dir turns into a message.
 */
#include "platform/store/DataDir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace uw {

namespace {

std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    // An empty variable counts as unset, which also lets the caller read the first character of a
    // result without a check.
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}

// mkdir -p; returns 0 or the errno of the step that failed.
int make_dirs(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        // Parents come first: with only "/a" present, "/a/b/c" recurses to "/a/b", which is made
        // before "c". A slash at position 0 is the root and needs no step.
        if (const int e = make_dirs(path.substr(0, slash))) return e;
    }
    // EEXIST passes because another process may have made the entry since the first stat; the stat
    // below then tells a directory from anything else.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (::stat(path.c_str(), &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// Whether a file can be made in `dir`: the only test that also holds for
// read-only mounts and for root.
int check_writable(const std::string& dir) {
    const std::string probe = dir + "/.write-test-" + std::to_string(::getpid());
    // O_EXCL makes this fail rather than open a file already there, so the unlink below removes
    // only what this call created.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    ::close(fd);
    ::unlink(probe.c_str());
    return 0;
}

}  // namespace

std::optional<std::string> resolve_data_dir(const std::optional<std::string>& cli_dir, std::string& error) {
    std::string dir, from;
    if (cli_dir) {
        if (cli_dir->empty()) {
            error = "--data-dir needs a directory";
            return std::nullopt;
        }
        dir = *cli_dir;
        from = "--data-dir";
    } else if (auto d = env("UNDERWORLD_DATA")) {
        dir = *d;
        from = "UNDERWORLD_DATA";
    } else if (auto x = env("XDG_DATA_HOME"); x && x->front() == '/') {
        // A relative XDG_DATA_HOME is to be ignored, like an unset one.
        dir = *x + "/underworld";
        from = "XDG_DATA_HOME";
    } else if (auto home = env("HOME")) {
        dir = *home + "/.local/share/underworld";
        from = "HOME";
    } else {
        error = "no place for saves: give --data-dir DIR, or set UNDERWORLD_DATA or HOME";
        return std::nullopt;
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    // Trailing slashes are already gone, so the last path component is not empty; a lone "/" stays
    // as it is.
    if (const int e = make_dirs(dir)) {
        error = "cannot create the data directory " + dir + " (from " + from + "): " + std::strerror(e);
        return std::nullopt;
    }
    if (const int e = check_writable(dir)) {
        error = "cannot write in the data directory " + dir + " (from " + from + "): " + std::strerror(e);
        return std::nullopt;
    }
    return dir;
}

}  // namespace uw
