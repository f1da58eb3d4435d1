#pragma once
// The files under the store: whole writes, opening what must be a regular
// file without blocking on anything else, reading a save front to back.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/store/DiskStore.h"
#include "platform/store/SaveFile.h"

namespace uw::disk_files {

std::string errno_text(int e);
// Writes every byte, going on after interruptions; false with `err` set.
bool write_all(int fd, std::string_view bytes, int& err);
// What a file that is not a regular one is ("a FIFO").
const char* kind_of(mode_t mode);
// Opens a file that must be a regular one. Its kind is checked before it
// is opened and again once it is: opening a FIFO or a device can block or
// act on it, so it is opened without blocking and never made the
// terminal. A symbolic link is not followed: a rewrite renames files in
// the data directory, which would put a file in the link's place and
// leave the one it points to behind. -1 with `err` set (ENOENT when there
// is nothing there); a file of another kind, or a link, is EINVAL, with
// `kind` saying what it is.
int open_regular(const std::string& path, int flags, int& err, const char** kind = nullptr);
// What a symbolic link points to, as it is written; "?" when it cannot be read.
std::string link_target(const std::string& path);
// Past a file-size limit (ulimit -f) the kernel kills a writer unless it
// ignores SIGXFSZ; ignored, the write fails with EFBIG and the store
// reports it like a full disk. A handler the program set stays.
void ignore_file_size_signal();

// A save read front to back from an open file.
class FileSource : public save_file::Source {
public:
    explicit FileSource(int fd) : fd_(fd) {}
    bool read(char* buf, size_t n, size_t& got, std::string& error) override;

private:
    int fd_;
};

}  // namespace uw::disk_files

namespace uw {

// An open file of the store's, closed with the last holder.
struct DiskStore::File {
    explicit File(int f) : fd(f) {}
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    int fd;
};

}  // namespace uw
