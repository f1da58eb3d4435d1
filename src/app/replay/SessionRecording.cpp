#include "app/replay/SessionRecording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "app/cli/Version.h"
#include "app/replay/Outcome.h"
#include "platform/replay/Recorder.h"
#include "platform/store/DiskFiles.h"

namespace replay {

namespace {

// Whether an existing file may be written over: empty, or a replay. A
// mistyped --replay-out must not cost a player a save or anything else.
bool may_replace(int fd) {
    constexpr std::string_view kStart = "underworld replay ";
    char head[32] = {};
    const ssize_t n = ::pread(fd, head, kStart.size(), 0);
    return n == 0 ||
           (n == static_cast<ssize_t>(kStart.size()) && std::string_view(head, kStart.size()) == kStart);
}

// --replay-out's file: a new one, or a replay written over; never through
// a link, never a FIFO or a device (which could block or swallow it).
int open_named(const std::string& path, std::string& error) {
    // Read too: what is there is looked at before it is written over.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write the replay to " + path + ": " +
                (errno == ELOOP ? std::string("it is a symbolic link") : std::strerror(errno));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "cannot write the replay to " + path + ": it is " + uw::disk_files::kind_of(st.st_mode);
        ::close(fd);
        return -1;
    }
    if (!may_replace(fd)) {
        error =
            "cannot write the replay to " + path + ": it holds something else, which a replay would replace";
        ::close(fd);
        return -1;
    }
    if (::ftruncate(fd, 0) != 0) {
        error = "cannot write the replay to " + path + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

// A replay the folder names by its start: "20270104-151336.replay", or
// "20270104-151336-2.replay" for the second of that second.
struct Stamp {
    std::string time;
    int n = 0;
    bool operator<(const Stamp& o) const { return time != o.time ? time < o.time : n < o.n; }
};

bool stamp_of(const std::string& name, Stamp& out) {
    constexpr std::string_view kEnd = ".replay";
    if (name.size() < 15 + kEnd.size() || !name.ends_with(kEnd)) return false;
    for (size_t i = 0; i < 15; ++i)
        if (i == 8 ? name[i] != '-' : (name[i] < '0' || name[i] > '9')) return false;
    out.time = name.substr(0, 15);
    const std::string rest = name.substr(15, name.size() - 15 - kEnd.size());
    if (rest.empty()) {
        out.n = 1;
        return true;
    }
    if (rest.size() < 2 || rest.size() > 4 || rest[0] != '-') return false;
    out.n = 0;
    for (char c : rest.substr(1)) {
        if (c < '0' || c > '9') return false;
        out.n = out.n * 10 + (c - '0');
    }
    return out.n >= 2;
}

// Only files named as the folder names them go, oldest first: anything a
// player put there stays.
void keep_latest(const std::string& dir) {
    std::vector<std::pair<Stamp, std::filesystem::path>> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        Stamp s;
        if (entry.is_regular_file(ec) && !entry.is_symlink(ec) &&
            stamp_of(entry.path().filename().string(), s))
            found.emplace_back(s, entry.path());
    }
    if (found.size() <= static_cast<size_t>(kKeptReplays)) return;
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i + kKeptReplays < found.size(); ++i) std::filesystem::remove(found[i].second, ec);
}

int open_in_folder(const std::string& data_dir, std::string& path, std::string& error) {
    const std::string dir = data_dir + "/replays";
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        error = "this session leaves no replay: cannot make " + dir + ": " + std::strerror(errno);
        return -1;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    for (int n = 1; n <= 99; ++n) {
        path = dir + "/" + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ".replay";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            keep_latest(dir);
            return fd;
        }
        if (errno != EEXIST) break;
    }
    error = "this session leaves no replay: cannot make a file in " + dir + ": " + std::strerror(errno);
    return -1;
}

}  // namespace

std::optional<ReplayFile> ReplayFile::open(const std::string& data_dir,
                                           const std::optional<std::string>& named, std::string& error) {
    std::string path;
    int fd = -1;
    if (named) {
        path = *named;
        fd = open_named(path, error);
    } else {
        fd = open_in_folder(data_dir, path, error);
    }
    if (fd < 0) return std::nullopt;
    return ReplayFile(fd, std::move(path));
}

ReplayFile::ReplayFile(ReplayFile&& other) noexcept : fd_(other.take()), path_(std::move(other.path_)) {}

ReplayFile& ReplayFile::operator=(ReplayFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.take();
        path_ = std::move(other.path_);
    }
    return *this;
}

ReplayFile::~ReplayFile() {
    if (fd_ >= 0) ::close(fd_);
}

SessionRecording::SessionRecording(uw::Engine& engine, ReplayFile file, uint64_t seed, int first_scene)
    : path_(file.path()),
      outcome_(Outcome::watch(engine)),
      recorder_(std::make_unique<uw::replay::Recorder>(
          engine, file.take(),
          uw::replay::Recorder::Start{std::string(program_version()), seed, first_scene})) {}

SessionRecording::~SessionRecording() {
    recorder_->finish(outcome_.text());
    const uint64_t frames = recorder_->frames();
    const std::string problem = recorder_->problem();
    recorder_.reset();
    if (frames == 0) {
        ::unlink(path_.c_str());
        return;
    }
    std::fprintf(stderr, "underworld: this session's replay is %s%s%s\n", path_.c_str(),
                 problem.empty() ? "" : "; ", problem.c_str());
}

}  // namespace replay
