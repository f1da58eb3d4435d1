#include "app/record/Sinks.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace record {

namespace {

namespace fs = std::filesystem;

std::string frame_name(int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "frame_%06d.png", n);
    return buf;
}

class FrameFolder : public Sink {
public:
    explicit FrameFolder(std::string dir) : dir_(std::move(dir)) {}

    bool put(const std::vector<uint8_t>& rgba, int width, int height, std::string& error) override {
        return write_picture(dir_ + "/" + frame_name(++written_), rgba, width, height, error);
    }
    bool close(std::string&) override { return true; }
    std::string done(int pictures) const override {
        if (pictures == 0) return "no pictures in " + dir_;
        return std::to_string(pictures) + (pictures == 1 ? " picture" : " pictures") + " in " + dir_ + " (" +
               frame_name(1) + (pictures > 1 ? " to " + frame_name(pictures) : std::string()) + ")";
    }

private:
    std::string dir_;
    int written_ = 0;
};

// The executable `name` on the PATH, or empty.
std::string on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string dir(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        std::string file = (dir.empty() ? std::string(".") : dir) + "/" + name;
        struct stat st {};
        if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0)
            return file;
    }
    return {};
}

bool write_all(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// ffmpeg reading raw frames on its standard input, writing the video
// beside its place; renamed into place once ffmpeg has made it whole.
class Video : public Sink {
public:
    Video(std::string file, pid_t pid, int pipe) : file_(std::move(file)), pid_(pid), pipe_(pipe) {}
    ~Video() override {
        std::string ignored;
        if (pid_ > 0) end_ffmpeg(ignored);
        std::error_code ec;
        if (!placed_) fs::remove(part(), ec);
    }

    bool put(const std::vector<uint8_t>& rgba, int, int, std::string& error) override {
        if (write_all(pipe_, rgba.data(), rgba.size())) return true;
        error = "ffmpeg stopped taking the pictures of " + file_ + ": " + std::strerror(errno);
        return false;
    }
    bool close(std::string& error) override {
        if (!end_ffmpeg(error)) return false;
        std::error_code ec;
        fs::rename(part(), file_, ec);
        if (ec) {
            error = "cannot put the video in place at " + file_ + ": " + ec.message();
            return false;
        }
        placed_ = true;
        return true;
    }
    std::string done(int pictures) const override {
        return std::to_string(pictures) + (pictures == 1 ? " picture" : " pictures") + " in the video " +
               file_;
    }
    std::string part() const { return file_ + ".part"; }

private:
    bool end_ffmpeg(std::string& error) {
        if (pipe_ >= 0) ::close(pipe_);
        pipe_ = -1;
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
        error = "ffmpeg could not make the video " + file_ +
                (WIFEXITED(status) ? " (it exited " + std::to_string(WEXITSTATUS(status)) + ")"
                                   : " (it was killed)");
        return false;
    }

    std::string file_;
    pid_t pid_;
    int pipe_;
    bool placed_ = false;
};

std::string fps_text(double fps) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", fps);
    return buf;
}

}  // namespace

std::unique_ptr<Sink> frame_folder(const std::string& dir, std::string& error) {
    std::error_code ec;
    const fs::file_status st = fs::status(dir, ec);
    if (fs::exists(st) && !fs::is_directory(st)) {
        error = "cannot record into " + dir + ": it is a file, not a directory";
        return nullptr;
    }
    if (!fs::exists(st) && !fs::create_directories(dir, ec)) {
        error = "cannot record into " + dir + ": cannot make the directory: " + ec.message();
        return nullptr;
    }
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        error = "cannot record into " + dir + ": " + std::strerror(errno);
        return nullptr;
    }
    if (fs::exists(dir + "/" + frame_name(1), ec)) {
        error = "cannot record into " + dir + ": it holds the frames of another recording (" + frame_name(1) +
                "); record into an empty or a new directory";
        return nullptr;
    }
    return std::make_unique<FrameFolder>(dir);
}

std::unique_ptr<Sink> video(const std::string& file, int width, int height, double fps, std::string& error) {
    const std::string ffmpeg = on_path("ffmpeg");
    if (ffmpeg.empty()) {
        error =
            "a video needs ffmpeg, which is not installed here (--record DIR writes the frames as PNG files)";
        return nullptr;
    }
    std::error_code ec;
    const fs::path where = fs::path(file).parent_path();
    if (!where.empty() && !fs::is_directory(where, ec)) {
        error = "cannot make the video " + file + ": there is no directory " + where.string();
        return nullptr;
    }
    if (fs::exists(file, ec) && !fs::is_regular_file(fs::symlink_status(file, ec))) {
        error = "cannot make the video " + file + ": it is there and is not a regular file";
        return nullptr;
    }
    const std::string part = file + ".part";
    // Made here, so that a place that cannot be written is told now.
    const int probe = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (probe < 0) {
        error = "cannot make the video " + file + ": " + std::strerror(errno);
        return nullptr;
    }
    ::close(probe);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
        fs::remove(part, ec);
        return nullptr;
    }
    // A dead ffmpeg is a failed write, told, not a signal that ends the run.
    ::signal(SIGPIPE, SIG_IGN);
    const std::string size = std::to_string(width) + "x" + std::to_string(height), rate = fps_text(fps);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[0], STDIN_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, STDOUT_FILENO);
        // Even sides for the players that want them; a picture's own rows
        // are kept whole.
        const char* args[] = {ffmpeg.c_str(),
                              "-hide_banner",
                              "-loglevel",
                              "error",
                              "-y",
                              "-f",
                              "rawvideo",
                              "-pix_fmt",
                              "rgba",
                              "-s",
                              size.c_str(),
                              "-r",
                              rate.c_str(),
                              "-i",
                              "-",
                              "-vf",
                              "pad=ceil(iw/2)*2:ceil(ih/2)*2",
                              "-pix_fmt",
                              "yuv420p",
                              "-f",
                              "mp4",
                              part.c_str(),
                              nullptr};
        ::execv(ffmpeg.c_str(), const_cast<char* const*>(args));
        ::_exit(127);
    }
    ::close(fds[0]);
    if (pid < 0) {
        error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
        ::close(fds[1]);
        fs::remove(part, ec);
        return nullptr;
    }
    return std::make_unique<Video>(file, pid, fds[1]);
}

}  // namespace record
