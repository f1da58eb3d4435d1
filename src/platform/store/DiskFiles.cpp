#include "platform/store/DiskFiles.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace uw::disk_files {

std::string errno_text(int e) { return std::strerror(e); }

bool write_all(int fd, std::string_view bytes, int& err) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

const char* kind_of(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return "a special file";
}

int open_regular(const std::string& path, int flags, int& err, const char** kind) {
    auto refuse = [&](mode_t mode) {
        if (kind) *kind = kind_of(mode);
        err = EINVAL;
        return -1;
    };
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        err = errno;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) return refuse(st.st_mode);
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const mode_t mode = st.st_mode;
        ::close(fd);
        return refuse(mode);
    }
    return fd;
}

std::string link_target(const std::string& path) {
    char target[4096];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    return n < 0 ? std::string("?") : std::string(target, static_cast<size_t>(n));
}

void ignore_file_size_signal() {
    struct sigaction now {};
    if (::sigaction(SIGXFSZ, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_DFL)
        ::signal(SIGXFSZ, SIG_IGN);
}

bool FileSource::read(char* buf, size_t n, size_t& got, std::string& error) {
    got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd_, buf + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            error = errno_text(errno);
            return false;
        }
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return true;
}

}  // namespace uw::disk_files

namespace uw {

DiskStore::File::~File() {
    if (fd >= 0) ::close(fd);
}

}  // namespace uw
