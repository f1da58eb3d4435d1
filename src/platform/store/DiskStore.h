#pragma once
// The settings store the game keeps on disk: where players' progress lives.
//
// Files in the data directory:
//   settings.save      the save: a header, then records, each a complete,
//                      checksummed, numbered copy of every key
//   settings.backup    the save as it was before it was last rewritten
//   settings.tmp, settings.new
//                      a save being written (never read)
//   settings.damaged-N a save that could not be read, kept for a look
//
// A flush appends one record with a single write() on the caller's thread,
// so once it returns the bytes are the kernel's and a killed process loses
// nothing. A background syncer makes them durable (fdatasync) at most
// `sync_delay` later, gathering the flushes of that moment into one sync.
// After a power loss the last record may be cut short; records are read
// up to the last complete one, so the store holds an earlier flush or the
// last, never a mix. The syncer rewrites the save as one record beside it
// (temporary file, fsync, the old save becomes the backup, rename into
// place, fsync of the directory) whenever it has outgrown its limit: as
// soon as a flush notices (the flush does it itself
// when there is no syncer, or when a burst has outrun the syncer far past
// the limit), and on opening and closing, so that neither a burst of
// flushes nor many short sessions make it grow without end.
//
// Whatever its size, the loader reads a save a record at a time, so a long
// save costs time to read, never its records; only a single record larger
// than any the game writes is taken for damage.
//
// The directory is locked while the store is open: two running games
// writing one save would ruin it.
//
// A save or backup that is a symbolic link is refused when the store
// opens, like any file that is not a regular one: the first rewrite would
// put a file of its own in the link's place and leave the linked file
// behind. (A data directory that is a link is fine: the files stay in it.)
//
// A flush that cannot be written (a full disk; a file-size limit, whose
// signal the store ignores so that the write fails instead of killing the
// game) is reported in the log and in save_status(), so the player can be
// told until a flush succeeds again.
//
// The game opens it once at start and hands it to the engine before
// anything reads a setting:
//   engine.install<uw::SettingsStore>(uw::DiskStore::open(dir, error));

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/SaveFile.h"
#include "platform/store/SettingsStore.h"

namespace uw {

// The steps that change files, in the order a rewrite takes them.
enum class DiskStep {
    AppendRecord,  // a flush's record added to the end of the save
    WriteTemp,     // a whole save written to settings.tmp
    SyncTemp,      // settings.tmp made durable
    KeepBackup,    // the current save renamed to settings.backup
    ReplaceSave,   // settings.tmp renamed to settings.save
    SyncDir,       // the renames made durable
    SyncSave,      // appended records made durable
    KeepDamaged,   // a damaged save or backup given a settings.damaged-N name too
    DropDamaged,   // its own name taken away, once nothing needs it any more
};
const char* step_name(DiskStep s);

struct DiskStoreOptions {
    // How long the syncer waits after a flush before syncing, so the
    // flushes of one moment share one fsync. Kept well under a second
    // so that a power loss costs at most the last second of flushes.
    std::chrono::milliseconds sync_delay{250};
    // Without the syncer, flushes become durable only through sync_now()
    // and on closing (tests, tools).
    bool background_sync = true;
    // Size of the save above which it is rewritten as one record (or, for
    // settings bigger than a quarter of it, above four copies of them).
    size_t compact_bytes = size_t{64} * 1024;
    // Test hook: asked before each step that changes a file. Answering
    // false stops the store dead there, as if the process had been killed:
    // nothing more is written, not even on closing.
    std::function<bool(DiskStep)> crash_hook;
};

class DiskStore : public MemoryStore {
public:
    // How far past its limit a save may grow before the frame rewrites it
    // itself instead of leaving it to the syncer.
    static constexpr uint64_t kFarOutgrown = 16;

    // Opens the store kept in `dir` (which must exist) and loads it,
    // reporting and setting aside a damaged save. Null, with `error` set,
    // when the directory cannot be used or a save in it cannot be read (a
    // directory, a FIFO or any other file that is not a regular one, named
    // like a save, included). What it reports goes to the running engine's
    // log, or, opened before the engine, at the start of its first frame.
    static std::unique_ptr<DiskStore> open(const std::string& dir, std::string& error,
                                           DiskStoreOptions options = {});
    // Writes what was not flushed yet and makes everything durable.
    ~DiskStore() override;
    DiskStore(const DiskStore&) = delete;
    DiskStore& operator=(const DiskStore&) = delete;

    void flush() override;
    SaveStatus save_status() const override { return status_; }
    void on_frame_begin() override { report_pending(); }
    void on_frame_end() override { report_pending(); }

    // Whether opening found saves but nothing usable in them, so the
    // settings started empty: the player has lost their progress and must
    // be told. False for a fresh installation.
    bool settings_lost() const { return !lost_kept_as_.empty(); }
    // What to tell the player then, naming the files kept aside; empty
    // when nothing was lost.
    std::string lost_settings_notice() const;

    // What it has to say that has not reached the log yet, in order: what
    // opening found, until the engine's first frame writes it.
    std::vector<std::pair<LogLevel, std::string>> unreported();

    // Makes every flush so far durable now, rewriting the save if it grew
    // past its limit.
    void sync_now();
    // Rewrites the save as one record now (tests, benchmarks).
    void compact_now();
    // Waits until every flush so far is durable; false on timeout.
    bool wait_durable(std::chrono::milliseconds timeout);

    const std::string& save_path() const { return save_path_; }
    const std::string& backup_path() const { return backup_path_; }
    uint64_t written_sequence() const;
    uint64_t durable_sequence() const;
    // Whether the crash hook stopped the store.
    bool dead() const { return dead_; }

private:
    struct File;
    DiskStore(std::string dir, DiskStoreOptions options);
    bool load(std::string& error);
    std::string lost_settings_line() const;
    void adopt(save_file::Loaded& l);
    bool load_file(const std::string& path, save_file::Loaded& out, bool& found, std::string& error);
    std::string keep_aside(const std::string& path, std::string& error);
    void drop_damaged(const std::string& path);
    bool restore_save(std::string& error);

    bool step(DiskStep s);
    bool write_record();
    void save_failed(const std::string& reason, const std::string& consequence);
    bool append_locked(const std::string& record);
    std::shared_ptr<File> write_temp(const std::string& path, const std::string& bytes, bool durable,
                                     std::string& error);
    bool put_in_place(const std::string& temp, std::string& error);
    bool sync_dir(std::string& error);
    bool replace_locked(const std::string& records, bool durable, std::string& error);
    void sync_once();
    void compact();
    uint64_t limit_locked() const;
    bool outgrown_locked() const;
    bool wants_compaction() const;
    void run_syncer();
    void stop_syncer();
    void report(LogLevel level, std::string text);
    void report_later(std::string text);
    void report_pending();
    void write_report(LogLevel level, std::string text);

    std::string dir_, save_path_, backup_path_;
    std::string temp_path_;   // the syncer's rewrites
    std::string fresh_path_;  // a new save started on the frame's thread
    DiskStoreOptions options_;
    int dir_fd_ = -1;

    std::mutex io_mu_;  // one sync or rewrite at a time
    mutable std::mutex mu_;
    std::condition_variable wake_;
    std::condition_variable durable_;
    std::shared_ptr<File> file_;  // the save, open for appending; null until written
    uint64_t end_ = 0;            // bytes of complete records in it
    uint64_t sequence_ = 0;       // of the last record written
    uint64_t durable_sequence_ = 0;
    std::string last_record_;      // the last record written, for rewriting
    bool unsynced_ = false;        // records appended since the last sync
    bool dir_dirty_ = false;       // renames since the last directory sync
    bool save_on_disk_ = false;    // settings.save exists (and is file_, once written)
    bool compact_wanted_ = false;  // a flush found the save outgrown
    uint64_t retry_at_ = 0;        // after a failed rewrite, the size to try again at
    bool stopping_ = false;
    struct Report {
        LogLevel level;
        std::string text;
    };
    std::mutex report_mu_;                   // taken last, alone
    std::vector<Report> pending_reports_;    // for the log: the syncer's, or made before an engine ran
    std::vector<std::string> lost_kept_as_;  // set aside when nothing usable was left
    std::atomic<bool> dead_{false};
    SaveStatus status_;  // the frame's flushes, on the frame's thread
    std::string scratch_;
    std::thread syncer_;
};

}  // namespace uw
