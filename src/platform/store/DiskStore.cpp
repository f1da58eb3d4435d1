#include "platform/store/DiskStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/core/Engine.h"

namespace uw {

const char* step_name(DiskStep s) {
    switch (s) {
        case DiskStep::AppendRecord:
            return "append record";
        case DiskStep::WriteTemp:
            return "write temporary file";
        case DiskStep::SyncTemp:
            return "sync temporary file";
        case DiskStep::KeepBackup:
            return "keep backup";
        case DiskStep::ReplaceSave:
            return "replace save";
        case DiskStep::SyncDir:
            return "sync directory";
        case DiskStep::SyncSave:
            return "sync save";
        case DiskStep::KeepDamaged:
            return "keep damaged file";
        case DiskStep::DropDamaged:
            return "drop damaged file's name";
    }
    return "?";
}

// ---------------------------------------------------------------- format
//
// Header: "UWSTORE\n", u32 version, u32 CRC-32 of the 12 bytes before it.
// Record: u32 payload length, u64 sequence, u32 CRC-32 of the length, the
// sequence and the payload; then the payload: u32 entry count, and per
// entry in key order u8 kind (1 int, 2 float, 3 text), u32 key length, the
// key, and the value (4 bytes; floats by their bits; texts with a u32
// length). Little-endian throughout.

namespace save_file {

namespace {

constexpr char kMagic[8] = {'U', 'W', 'S', 'T', 'O', 'R', 'E', '\n'};
enum : uint8_t { kInt = 1, kFloat = 2, kText = 3 };

constexpr std::array<uint32_t, 256> make_crc_table() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr auto kCrcTable = make_crc_table();

void put_u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put_u64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void patch_u32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint32_t get_u32(const char* p) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}
uint64_t get_u64(const char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

void put_text(std::string& out, const std::string& s) {
    put_u32(out, static_cast<uint32_t>(s.size()));
    out += s;
}

// Reads the entries of one record; false with `why` when they make no sense.
class PayloadReader {
public:
    explicit PayloadReader(std::string_view p) : p_(p) {}

    bool read(std::map<std::string, SettingsStore::Entry>& out, std::string& why) {
        uint32_t count = 0;
        if (!u32(count)) return fail(why, "no entry count");
        const std::string* previous = nullptr;
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t kind = 0;
            std::string key;
            if (!u8(kind) || !text(key)) return fail(why, "entry " + std::to_string(i + 1) + " cut short");
            if (previous && !(*previous < key))
                return fail(why, "entry " + std::to_string(i + 1) + " repeats a key or is out of order");
            SettingsStore::Entry value;
            uint32_t bits = 0;
            std::string s;
            switch (kind) {
                case kInt:
                    if (!u32(bits)) return fail(why, "entry " + std::to_string(i + 1) + " cut short");
                    value = static_cast<int32_t>(bits);
                    break;
                case kFloat: {
                    if (!u32(bits)) return fail(why, "entry " + std::to_string(i + 1) + " cut short");
                    float f;
                    std::memcpy(&f, &bits, sizeof f);
                    value = f;
                    break;
                }
                case kText:
                    if (!text(s)) return fail(why, "entry " + std::to_string(i + 1) + " cut short");
                    value = std::move(s);
                    break;
                default:
                    return fail(
                        why, "entry " + std::to_string(i + 1) + " has unknown kind " + std::to_string(kind));
            }
            previous = &out.emplace_hint(out.end(), std::move(key), std::move(value))->first;
        }
        if (pos_ != p_.size())
            return fail(why, std::to_string(p_.size() - pos_) + " stray bytes after the entries");
        return true;
    }

private:
    static bool fail(std::string& why, std::string text) {
        why = std::move(text);
        return false;
    }
    bool u8(uint8_t& v) {
        if (p_.size() - pos_ < 1) return false;
        v = static_cast<uint8_t>(p_[pos_++]);
        return true;
    }
    bool u32(uint32_t& v) {
        if (p_.size() - pos_ < 4) return false;
        v = get_u32(p_.data() + pos_);
        pos_ += 4;
        return true;
    }
    bool text(std::string& s) {
        uint32_t n = 0;
        if (!u32(n) || p_.size() - pos_ < n) return false;
        s.assign(p_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    std::string_view p_;
    size_t pos_ = 0;
};

}  // namespace

uint32_t crc32(std::string_view bytes, uint32_t crc) {
    uint32_t c = crc ^ 0xFFFFFFFFu;
    for (char ch : bytes) c = kCrcTable[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::string header() {
    std::string h(kMagic, sizeof kMagic);
    put_u32(h, kVersion);
    put_u32(h, crc32(h));
    return h;
}

void append_record(std::string& out, uint64_t sequence,
                   const std::map<std::string, SettingsStore::Entry>& entries) {
    const size_t start = out.size();
    put_u32(out, 0);  // length, filled in below
    put_u64(out, sequence);
    put_u32(out, 0);  // checksum, filled in below
    put_u32(out, static_cast<uint32_t>(entries.size()));
    for (const auto& [key, value] : entries) {
        if (const int32_t* i = std::get_if<int32_t>(&value)) {
            out.push_back(static_cast<char>(kInt));
            put_text(out, key);
            put_u32(out, static_cast<uint32_t>(*i));
        } else if (const float* f = std::get_if<float>(&value)) {
            out.push_back(static_cast<char>(kFloat));
            put_text(out, key);
            uint32_t bits;
            std::memcpy(&bits, f, sizeof bits);
            put_u32(out, bits);
        } else {
            out.push_back(static_cast<char>(kText));
            put_text(out, key);
            put_text(out, std::get<std::string>(value));
        }
    }
    const size_t payload = out.size() - start - kRecordHeaderSize;
    patch_u32(out, start, static_cast<uint32_t>(payload));
    const std::string_view rec(out.data() + start, out.size() - start);
    const uint32_t crc = crc32(rec.substr(kRecordHeaderSize), crc32(rec.substr(0, 12)));
    patch_u32(out, start + 12, crc);
}

namespace {

class MemorySource : public Source {
public:
    explicit MemorySource(std::string_view b) : b_(b) {}
    bool read(char* buf, size_t n, size_t& got, std::string&) override {
        got = std::min(n, b_.size());
        std::memcpy(buf, b_.data(), got);
        b_.remove_prefix(got);
        return true;
    }

private:
    std::string_view b_;
};

// Reads `n` bytes into `buf` (resized to what came), growing it as the
// bytes arrive: a length read from a damaged file costs no more memory
// than the file really holds.
bool read_bytes(Source& in, std::string& buf, size_t n, std::string& error) {
    constexpr size_t kPiece = 1u << 20;
    buf.clear();
    while (buf.size() < n) {
        const size_t have = buf.size();
        const size_t want = std::min(n - have, kPiece);
        buf.resize(have + want);
        size_t got = 0;
        if (!in.read(buf.data() + have, want, got, error)) return false;
        buf.resize(have + got);
        if (got < want) break;
    }
    return true;
}

}  // namespace

bool parse(std::string_view b, Loaded& out) {
    MemorySource in(b);
    std::string unused;
    parse(in, out, unused);
    return out.records > 0;
}

bool parse(Source& in, Loaded& out, std::string& error) {
    out = Loaded{};
    std::string b;
    if (!read_bytes(in, b, kHeaderSize, error)) return false;
    if (b.empty()) {
        out.problem = "the file is empty";
        return true;
    }
    if (b.size() < kHeaderSize) {
        out.problem = "cut short: " + std::to_string(b.size()) + " bytes, less than a header";
        return true;
    }
    if (std::memcmp(b.data(), kMagic, sizeof kMagic) != 0) {
        out.problem = "not a settings file (unknown signature)";
        return true;
    }
    if (crc32(std::string_view(b).substr(0, 12)) != get_u32(b.data() + 12)) {
        out.problem = "bad checksum in the header";
        return true;
    }
    if (const uint32_t v = get_u32(b.data() + 8); v != kVersion) {
        out.problem =
            "version " + std::to_string(v) + ", this game reads version " + std::to_string(kVersion);
        return true;
    }
    uint64_t pos = kHeaderSize;
    out.valid_bytes = pos;
    std::string head, payload;
    for (;;) {
        if (!read_bytes(in, head, kRecordHeaderSize, error)) return false;
        if (head.empty()) break;  // the end of the file
        const std::string where =
            "record " + std::to_string(out.records + 1) + " at byte " + std::to_string(pos);
        if (head.size() < kRecordHeaderSize) {
            out.problem = where + " cut short (" + std::to_string(head.size()) + " of its " +
                          std::to_string(kRecordHeaderSize) + " header bytes)";
            break;
        }
        const uint32_t len = get_u32(head.data());
        const uint64_t seq = get_u64(head.data() + 4);
        if (len > kMaxRecordSize) {
            out.problem = where + " claims " + std::to_string(len) + " bytes, more than a record may hold (" +
                          std::to_string(kMaxRecordSize) + ")";
            break;
        }
        if (!read_bytes(in, payload, len, error)) return false;
        if (payload.size() < len) {
            out.problem = where + " cut short (" + std::to_string(payload.size()) + " of its " +
                          std::to_string(len) + " bytes)";
            break;
        }
        if (crc32(payload, crc32(std::string_view(head).substr(0, 12))) != get_u32(head.data() + 12)) {
            out.problem = "bad checksum in " + where;
            break;
        }
        if (seq <= out.sequence) {
            out.problem = where + " is out of order (number " + std::to_string(seq) + " after " +
                          std::to_string(out.sequence) + ")";
            break;
        }
        std::map<std::string, SettingsStore::Entry> entries;
        std::string why;
        if (!PayloadReader(payload).read(entries, why)) {
            out.problem = where + " is unreadable: " + why;
            break;
        }
        out.entries = std::move(entries);
        out.sequence = seq;
        ++out.records;
        pos += kRecordHeaderSize + len;
        out.valid_bytes = pos;
    }
    if (out.records == 0 && out.problem.empty()) out.problem = "cut short: no saved data after the header";
    return true;
}

}  // namespace save_file

// ---------------------------------------------------------------- files

namespace {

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
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return "a special file";
}

// Opens a file that must be a regular one. Its kind is checked before it
// is opened and again once it is: opening a FIFO or a device can block or
// act on it, so it is opened without blocking and never made the
// terminal. -1 with `err` set (ENOENT when there is nothing there); a file
// of another kind is EINVAL, with `kind` saying what it is.
int open_regular(const std::string& path, int flags, int& err, const char** kind = nullptr) {
    auto refuse = [&](mode_t mode) {
        if (kind) *kind = kind_of(mode);
        err = EINVAL;
        return -1;
    };
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        err = errno;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) return refuse(st.st_mode);
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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

class FileSource : public save_file::Source {
public:
    explicit FileSource(int fd) : fd_(fd) {}
    bool read(char* buf, size_t n, size_t& got, std::string& error) override {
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

private:
    int fd_;
};

}  // namespace

struct DiskStore::File {
    explicit File(int f) : fd(f) {}
    ~File() {
        if (fd >= 0) ::close(fd);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    int fd;
};

DiskStore::DiskStore(std::string dir, DiskStoreOptions options)
    : dir_(std::move(dir)), options_(std::move(options)) {
    while (dir_.size() > 1 && dir_.back() == '/') dir_.pop_back();
    save_path_ = dir_ + "/settings.save";
    backup_path_ = dir_ + "/settings.backup";
    temp_path_ = dir_ + "/settings.tmp";
    fresh_path_ = dir_ + "/settings.new";
}

std::unique_ptr<DiskStore> DiskStore::open(const std::string& dir, std::string& error,
                                           DiskStoreOptions options) {
    std::unique_ptr<DiskStore> s(new DiskStore(dir, std::move(options)));
    s->dead_ = true;  // until it has loaded, closing it writes nothing
    s->dir_fd_ = ::open(s->dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (s->dir_fd_ < 0) {
        error = "cannot open the data directory " + s->dir_ + ": " + errno_text(errno);
        return nullptr;
    }
    if (::flock(s->dir_fd_, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? "the data directory " + s->dir_ + " is in use by another running game"
                                     : "cannot lock the data directory " + s->dir_ + ": " + errno_text(errno);
        return nullptr;
    }
    s->dead_ = false;
    if (!s->load(error)) {
        s->dead_ = true;
        return nullptr;
    }
    if (s->options_.background_sync) s->syncer_ = std::thread([p = s.get()] { p->run_syncer(); });
    return s;
}

DiskStore::~DiskStore() {
    // A normal close keeps what was written since the last flush too, and
    // leaves the save short for the next start.
    if (!dead_) write_record();
    stop_syncer();
    if (!dead_) sync_once();
    if (!dead_ && wants_compaction()) compact();
    report_pending();
    file_.reset();
    if (dir_fd_ >= 0) ::close(dir_fd_);  // releases the lock
}

// ---------------------------------------------------------------- loading

bool DiskStore::load_file(const std::string& path, save_file::Loaded& out, bool& found, std::string& error) {
    found = false;
    int err = 0;
    const char* kind = nullptr;
    const int fd = open_regular(path, O_RDONLY, err, &kind);
    if (fd < 0) {
        if (err == ENOENT) return true;
        error = "cannot read settings file " + path + ": " +
                (kind ? std::string("not a regular file but ") + kind : errno_text(err));
        return false;
    }
    File f(fd);
    found = true;
    FileSource in(fd);
    std::string why;
    if (!save_file::parse(in, out, why)) {
        error = "cannot read settings file " + path + ": " + why;
        return false;
    }
    return true;
}

// Gives a damaged file a settings.damaged-N name of its own and leaves its
// own name in place until whatever replaces it is there: a game killed in
// between finds the same damage again, never less than it had. A name left
// by such a game is found again rather than made twice.
std::string DiskStore::keep_aside(const std::string& path, std::string& error) {
    struct stat target;
    const bool known = ::lstat(path.c_str(), &target) == 0;
    std::string name;
    for (int n = 1;; ++n) {
        name = dir_ + "/settings.damaged-" + std::to_string(n);
        struct stat st;
        if (::lstat(name.c_str(), &st) != 0) break;
        if (known && st.st_dev == target.st_dev && st.st_ino == target.st_ino) return name;
    }
    if (!step(DiskStep::KeepDamaged)) return {};
    if (::link(path.c_str(), name.c_str()) != 0 && ::rename(path.c_str(), name.c_str()) != 0) {
        // (Without hard links, as on some file systems, renaming is the best there is.)
        error = "cannot set aside the damaged settings file " + path + ": " + errno_text(errno);
        return {};
    }
    ::fsync(dir_fd_);
    return name;
}

void DiskStore::drop_damaged(const std::string& path) {
    if (!step(DiskStep::DropDamaged)) return;
    ::unlink(path.c_str());
    ::fsync(dir_fd_);
}

bool DiskStore::load(std::string& error) {
    save_file::Loaded save, backup;
    bool save_found = false, backup_found = false;
    if (!load_file(save_path_, save, save_found, error)) return false;
    if (!load_file(backup_path_, backup, backup_found, error)) return false;
    // Only once it is sure to go on: a directory it refuses stays as it was.
    ::unlink(temp_path_.c_str());
    ::unlink(fresh_path_.c_str());
    const bool save_usable = save.records > 0, backup_usable = backup.records > 0;
    const bool save_damaged = save_found && !save.problem.empty();
    const bool backup_damaged = backup_found && !backup.problem.empty();
    // The backup can only be newer when the game stopped in the middle of
    // rewriting the save, after flushing into the old one.
    const bool from_save = save_usable && (!backup_usable || save.sequence >= backup.sequence);
    const bool from_backup = !from_save && backup_usable;
    // With nothing left to load, the lines that say why are the details of
    // the one that says the settings are lost.
    const bool lost = !from_save && !from_backup;
    // Progress is lost only when a damaged save sends it back to the backup.
    // A backup torn in its last record is what a game killed while
    // rewriting its save leaves: its complete records are the latest ones.
    const LogLevel damage = from_backup && save_damaged ? LogLevel::Error : LogLevel::Warning;
    // Stopped by the crash hook: as if the game had died there.
    auto stopped = [&] { return dead_.load(); };
    std::vector<std::string> kept;

    if (from_save && !save_damaged) {
        if (backup_damaged) {
            const std::string aside = keep_aside(backup_path_, error);
            if (aside.empty()) return stopped();
            report(LogLevel::Warning, "settings backup " + backup_path_ + " is damaged (" + backup.problem +
                                          "); kept it as " + aside);
            drop_damaged(backup_path_);
            if (stopped()) return true;
        }
        adopt(save);
        int err = 0;
        const char* kind = nullptr;
        const int fd = open_regular(save_path_, O_WRONLY | O_APPEND, err, &kind);
        if (fd < 0) {
            error = "cannot write settings file " + save_path_ + ": " +
                    (kind ? std::string("not a regular file but ") + kind : errno_text(err));
            return false;
        }
        file_ = std::make_shared<File>(fd);
        end_ = save.valid_bytes;
        save_on_disk_ = true;
        // A session that was killed may have left it long.
        if (wants_compaction()) compact();
        return true;
    }

    if (save_damaged) {
        const std::string aside = keep_aside(save_path_, error);
        if (aside.empty()) return stopped();
        kept.push_back(aside);
        std::string line =
            "settings file " + save_path_ + " is damaged (" + save.problem + "); kept it as " + aside;
        if (from_save)
            line += " and loaded the last complete save in it";
        else if (from_backup)
            line += " and loaded the backup " + backup_path_;
        else if (!backup_found)
            line += "; there is no backup, so the settings start empty";
        report(damage, line);
    } else if (from_backup) {
        report(LogLevel::Warning,
               save_found ? "settings backup " + backup_path_ + " is newer than " + save_path_ +
                                " (the game stopped while rewriting it); loaded the backup"
                          : "settings file " + save_path_ + " is missing; loaded the backup " + backup_path_);
    }
    if (backup_damaged) {
        const std::string aside = keep_aside(backup_path_, error);
        if (aside.empty()) return stopped();
        kept.push_back(aside);
        std::string line =
            "settings backup " + backup_path_ + " is damaged (" + backup.problem + "); kept it as " + aside;
        if (from_backup)
            line += " and loaded the last complete save in it";
        else if (!from_save)
            line += "; the settings start empty";
        report(damage, line);
    }
    if (lost) {
        if (save_damaged) drop_damaged(save_path_);
        if (backup_damaged) drop_damaged(backup_path_);
        if (!kept.empty() && !stopped()) {
            lost_kept_as_ = kept;
            report(LogLevel::Error, lost_settings_line());
        }
        return true;  // a fresh installation, or nothing left to load
    }
    // What was loaded becomes the save again at once (in place of a damaged
    // one), so that a crash before the first flush does not go back further.
    adopt(from_save ? save : backup);
    if (!restore_save(error)) return false;
    if (backup_damaged) drop_damaged(backup_path_);
    return true;
}

// Names the files kept aside by their names in the data directory, so a
// scenario run on a directory of its own can match the line exactly.
std::string DiskStore::lost_settings_line() const {
    std::string names;
    for (size_t i = 0; i < lost_kept_as_.size(); ++i) {
        if (i) names += i + 1 == lost_kept_as_.size() ? " and " : ", ";
        names += lost_kept_as_[i].substr(lost_kept_as_[i].find_last_of('/') + 1);
    }
    return "settings lost: no usable save was found, so the settings start empty; the damaged " +
           std::string(lost_kept_as_.size() == 1 ? "file is" : "files are") + " kept as " + names;
}

std::string DiskStore::lost_settings_notice() const {
    if (lost_kept_as_.empty()) return {};
    std::string names;
    for (size_t i = 0; i < lost_kept_as_.size(); ++i) {
        if (i) names += i + 1 == lost_kept_as_.size() ? " and " : ", ";
        names += lost_kept_as_[i];
    }
    return "Your saved progress could not be read, so the game starts afresh. The damaged save " +
           std::string(lost_kept_as_.size() == 1 ? "is" : "files are") + " kept as " + names + ".";
}

void DiskStore::adopt(save_file::Loaded& l) {
    map_ = std::move(l.entries);
    sequence_ = durable_sequence_ = l.sequence;
    last_record_.clear();
    save_file::append_record(last_record_, sequence_, map_);
}

// Puts what was loaded from a damaged save or the backup back in place at
// once, so that a crash before the first flush does not go back further.
bool DiskStore::restore_save(std::string& error) {
    std::lock_guard io(io_mu_);
    std::lock_guard lk(mu_);
    const std::string records = last_record_;
    if (replace_locked(records, true, error)) return true;
    return dead_;  // stopped by the crash hook: as if the game had died here
}

// ---------------------------------------------------------------- writing

bool DiskStore::step(DiskStep s) {
    if (dead_) return false;
    if (options_.crash_hook && !options_.crash_hook(s)) {
        dead_ = true;
        return false;
    }
    return true;
}

void DiskStore::flush() {
    MemoryStore::flush();
    report_pending();
    if (dead_) return;
    write_record();
    report_pending();
}

bool DiskStore::write_record() {
    scratch_.clear();
    save_file::append_record(scratch_, sequence_ + 1, map_);
    constexpr size_t h = save_file::kRecordHeaderSize;
    if (scratch_.size() - h > save_file::kMaxRecordSize) {
        // Written, it would read as damage and take the whole save with it.
        report(LogLevel::Error, "cannot save the settings: they take " + std::to_string(scratch_.size() - h) +
                                    " bytes, more than a save may hold (" +
                                    std::to_string(save_file::kMaxRecordSize) +
                                    "); the save keeps the last flush that fitted");
        return false;
    }
    std::unique_lock lk(mu_);
    if (dead_) return false;
    if (file_ && last_record_.size() >= h &&
        std::string_view(scratch_).substr(h) == std::string_view(last_record_).substr(h))
        return true;  // nothing changed since the last flush
    if (!file_) {
        // Starting a save (the first of an installation, or after a failed
        // write) renames files: wait for a rewrite on the syncer to finish.
        lk.unlock();
        std::lock_guard io(io_mu_);
        lk.lock();
        if (dead_) return false;
    }
    if (file_) {
        if (!append_locked(scratch_)) return false;
    } else {
        std::string error;
        if (!replace_locked(scratch_, false, error)) {
            if (!dead_)
                report(LogLevel::Error,
                       error + "; the settings stay in memory and the next flush tries again");
            return false;
        }
    }
    ++sequence_;
    last_record_.swap(scratch_);
    unsynced_ = true;
    const bool outgrown = outgrown_locked();
    if (outgrown) compact_wanted_ = true;
    // Without a syncer nobody else would rewrite it; with one busy (a slow
    // disk) a burst of flushes could outrun it. Either way the frame pays
    // for one rewrite rather than let the save grow without end.
    const bool rewrite_here = outgrown && (!syncer_.joinable() || end_ > kFarOutgrown * limit_locked());
    lk.unlock();
    wake_.notify_one();
    if (rewrite_here) compact();
    return true;
}

bool DiskStore::append_locked(const std::string& record) {
    if (!step(DiskStep::AppendRecord)) return false;
    int err = 0;
    if (!write_all(file_->fd, record, err)) {
        // A partial record would hide every later one from the loader, so
        // cut it off; the next flush starts a fresh file either way.
        if (::ftruncate(file_->fd, static_cast<off_t>(end_)) != 0) {
            // Then the fresh file the next flush starts makes up for it.
        }
        file_.reset();
        report(LogLevel::Error, "could not save the settings to " + save_path_ + ": " + errno_text(err) +
                                    "; they stay in memory and the next flush tries again");
        return false;
    }
    end_ += record.size();
    return true;
}

std::shared_ptr<DiskStore::File> DiskStore::write_temp(const std::string& path, const std::string& bytes,
                                                       bool durable, std::string& error) {
    if (!step(DiskStep::WriteTemp)) return nullptr;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot write settings file " + path + ": " + errno_text(errno);
        return nullptr;
    }
    auto f = std::make_shared<File>(fd);
    int err = 0;
    if (!write_all(fd, bytes, err)) {
        error = "cannot write settings file " + path + ": " + errno_text(err);
        ::unlink(path.c_str());
        return nullptr;
    }
    if (durable) {
        if (!step(DiskStep::SyncTemp)) return nullptr;
        if (::fdatasync(fd) != 0) {
            error = "cannot write settings file " + path + ": " + errno_text(errno);
            ::unlink(path.c_str());
            return nullptr;
        }
    }
    return f;
}

// With io_mu_ held; the caller notes the directory needs a sync.
bool DiskStore::put_in_place(const std::string& temp, std::string& error) {
    if (save_on_disk_) {
        if (!step(DiskStep::KeepBackup)) return false;
        if (::rename(save_path_.c_str(), backup_path_.c_str()) != 0) {
            error = "cannot keep the settings backup " + backup_path_ + ": " + errno_text(errno);
            ::unlink(temp.c_str());
            return false;
        }
        save_on_disk_ = false;
    }
    if (!step(DiskStep::ReplaceSave)) return false;
    if (::rename(temp.c_str(), save_path_.c_str()) != 0) {
        error = "cannot replace settings file " + save_path_ + ": " + errno_text(errno);
        ::unlink(temp.c_str());
        return false;
    }
    save_on_disk_ = true;
    return true;
}

bool DiskStore::sync_dir(std::string& error) {
    if (!step(DiskStep::SyncDir)) return false;
    if (::fsync(dir_fd_) != 0) {
        error = "cannot sync the data directory " + dir_ + ": " + errno_text(errno);
        return false;
    }
    return true;
}

// Starts a new save holding `records` (the old one becomes the backup).
// On the frame's thread the syncs are left to the syncer. With io_mu_ and
// mu_ held.
bool DiskStore::replace_locked(const std::string& records, bool durable, std::string& error) {
    auto f = write_temp(fresh_path_, save_file::header() + records, durable, error);
    bool ok = f && put_in_place(fresh_path_, error);
    if (ok) dir_dirty_ = !durable;
    if (ok && durable) ok = sync_dir(error);
    if (!ok) {
        if (error.empty() && !dead_) error = "cannot write settings file " + save_path_;
        return false;
    }
    file_ = std::move(f);
    end_ = save_file::kHeaderSize + records.size();
    if (!durable) unsynced_ = true;
    return true;
}

// ---------------------------------------------------------------- syncer

void DiskStore::sync_once() {
    std::lock_guard io(io_mu_);
    std::shared_ptr<File> f;
    uint64_t seq = 0;
    bool sync_file = false, sync_directory = false;
    {
        std::lock_guard lk(mu_);
        if (dead_) return;
        f = file_;
        seq = sequence_;
        sync_file = unsynced_ && f;
        sync_directory = dir_dirty_;
        unsynced_ = dir_dirty_ = false;
    }
    std::string error;
    if (sync_file) {
        if (!step(DiskStep::SyncSave)) return;
        if (::fdatasync(f->fd) != 0)
            error = "cannot sync settings file " + save_path_ + ": " + errno_text(errno);
    }
    if (error.empty() && sync_directory) sync_dir(error);
    std::lock_guard lk(mu_);
    if (dead_) return;
    if (!error.empty()) {
        report_later(error);
        unsynced_ = unsynced_ || sync_file;
        dir_dirty_ = dir_dirty_ || sync_directory;
        return;
    }
    if (seq > durable_sequence_) durable_sequence_ = seq;
    durable_.notify_all();
}

// The save has outgrown itself once it holds more than the limit and more
// than a few copies of the settings: a rewrite then pays for itself, and
// settings larger than the limit are not rewritten at every flush.
uint64_t DiskStore::limit_locked() const {
    constexpr uint64_t kCopies = 4;
    const uint64_t copy = save_file::kHeaderSize + last_record_.size();
    return std::max<uint64_t>(options_.compact_bytes, kCopies * copy);
}

bool DiskStore::outgrown_locked() const { return file_ && end_ > limit_locked() && end_ > retry_at_; }

bool DiskStore::wants_compaction() const {
    std::lock_guard lk(mu_);
    return outgrown_locked();
}

// Rewrites the save as its last record. The frame keeps flushing into the
// old file meanwhile, even once it has become the backup (the loader takes
// whichever of the two holds the later record); the record it flushed last
// then goes into the new file before the frame switches to it. Only that
// switch happens under the frame's lock: renames can take milliseconds.
void DiskStore::compact() {
    std::lock_guard io(io_mu_);
    std::string snapshot;
    uint64_t seq = 0;
    {
        std::lock_guard lk(mu_);
        compact_wanted_ = false;
        if (dead_ || !file_) return;
        snapshot = last_record_;
        seq = sequence_;
    }
    std::string error;
    auto f = write_temp(temp_path_, save_file::header() + snapshot, true, error);
    if (!f || !put_in_place(temp_path_, error)) {
        if (dead_) return;
        report_later(error);
        std::lock_guard lk(mu_);
        if (!save_on_disk_) file_.reset();  // the old save is the backup now: the next flush starts afresh
        // Not again at every flush (a full disk): once it has grown as much again.
        retry_at_ = end_ + options_.compact_bytes;
        return;
    }
    {
        std::lock_guard lk(mu_);
        if (dead_) return;
        uint64_t size = save_file::kHeaderSize + snapshot.size();
        if (sequence_ != seq) {
            if (!step(DiskStep::AppendRecord)) return;
            int err = 0;
            if (!write_all(f->fd, last_record_, err)) {
                // The backup holds that record; the next flush starts afresh.
                report_later("cannot write settings file " + save_path_ + ": " + errno_text(err));
                file_.reset();
                return;
            }
            size += last_record_.size();
            unsynced_ = true;
        }
        file_ = f;
        end_ = size;
        retry_at_ = 0;
    }
    if (!sync_dir(error)) {
        if (dead_) return;
        report_later(error);
        std::lock_guard lk(mu_);
        dir_dirty_ = true;
    }
}

void DiskStore::run_syncer() {
    std::unique_lock lk(mu_);
    for (;;) {
        wake_.wait(lk, [this] { return stopping_ || unsynced_ || dir_dirty_ || compact_wanted_; });
        if (stopping_) return;
        // Let the flushes of this moment gather into one sync, unless the
        // save has outgrown itself: a burst of flushes must not make it
        // grow for as long as it lasts.
        wake_.wait_for(lk, options_.sync_delay, [this] { return stopping_ || compact_wanted_; });
        if (stopping_) return;  // closing syncs what is left
        lk.unlock();
        sync_once();
        if (wants_compaction()) compact();
        lk.lock();
    }
}

void DiskStore::stop_syncer() {
    {
        std::lock_guard lk(mu_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (syncer_.joinable()) syncer_.join();
}

void DiskStore::sync_now() {
    sync_once();
    if (wants_compaction()) compact();
}

void DiskStore::compact_now() { compact(); }

bool DiskStore::wait_durable(std::chrono::milliseconds timeout) {
    std::unique_lock lk(mu_);
    return durable_.wait_for(lk, timeout, [this] { return dead_ || durable_sequence_ >= sequence_; }) &&
           !dead_;
}

uint64_t DiskStore::written_sequence() const {
    std::lock_guard lk(mu_);
    return sequence_;
}

uint64_t DiskStore::durable_sequence() const {
    std::lock_guard lk(mu_);
    return durable_sequence_;
}

// ---------------------------------------------------------------- reports

// Opened before the engine runs (the game opens its saves first), the
// store keeps what it has to say for the engine's log, where a player and
// a scenario see it, rather than losing it on standard error.
void DiskStore::report(LogLevel level, std::string text) {
    if (Engine::current_or_null()) {
        write_report(level, std::move(text));
        return;
    }
    std::lock_guard lk(report_mu_);
    pending_reports_.push_back({level, std::move(text)});
}

void DiskStore::report_later(std::string text) {
    std::lock_guard lk(report_mu_);
    pending_reports_.push_back({LogLevel::Error, std::move(text)});
}

void DiskStore::report_pending() {
    std::vector<Report> reports;
    {
        std::lock_guard lk(report_mu_);
        if (pending_reports_.empty()) return;
        reports.swap(pending_reports_);
    }
    for (auto& r : reports) write_report(r.level, std::move(r.text));
}

void DiskStore::write_report(LogLevel level, std::string text) {
    if (Engine* e = Engine::current_or_null()) {
        e->log().write(level, std::move(text));
    } else {
        std::fprintf(stderr, "underworld: %s%s\n", level == LogLevel::Error ? "error: " : "", text.c_str());
    }
}

}  // namespace uw
