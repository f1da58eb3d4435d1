#include "platform/store/DiskStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/store/DiskFiles.h"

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

using namespace disk_files;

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
    ignore_file_size_signal();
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
        if (kind && std::string_view(kind) == kind_of(S_IFLNK))
            error += " (to " + link_target(path) +
                     "); the saves are files of the data directory's own: put the file itself there, or "
                     "use the directory it is in";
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
    ++status_.flushes;
    if (write_record()) status_.failing = false;
    report_pending();
}

// The settings stay in memory; the next flush writes them all again.
void DiskStore::save_failed(const std::string& reason, const std::string& consequence) {
    report(LogLevel::Error, reason + "; " + consequence);
    status_.failing = true;
    ++status_.failed_flushes;
    status_.error = reason;
}

bool DiskStore::write_record() {
    scratch_.clear();
    save_file::append_record(scratch_, sequence_ + 1, map_);
    constexpr size_t h = save_file::kRecordHeaderSize;
    if (scratch_.size() - h > save_file::kMaxRecordSize) {
        // Written, it would read as damage and take the whole save with it.
        save_failed("cannot save the settings: they take " + std::to_string(scratch_.size() - h) +
                        " bytes, more than a save may hold (" + std::to_string(save_file::kMaxRecordSize) +
                        ")",
                    "the save keeps the last flush that fitted");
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
            if (!dead_) save_failed(error, "the settings stay in memory and the next flush tries again");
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
        save_failed("could not save the settings to " + save_path_ + ": " + errno_text(err),
                    "they stay in memory and the next flush tries again");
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

std::vector<std::pair<LogLevel, std::string>> DiskStore::unreported() {
    std::lock_guard lk(report_mu_);
    std::vector<std::pair<LogLevel, std::string>> out;
    for (const Report& r : pending_reports_) out.emplace_back(r.level, r.text);
    return out;
}

void DiskStore::write_report(LogLevel level, std::string text) {
    if (Engine* e = Engine::current_or_null()) {
        e->log().write(level, std::move(text));
    } else {
        std::fprintf(stderr, "underworld: %s%s\n", level == LogLevel::Error ? "error: " : "", text.c_str());
    }
}

}  // namespace uw
