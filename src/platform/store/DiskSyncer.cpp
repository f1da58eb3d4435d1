// The background writer: it makes flushes durable a moment after they
// are written and rewrites the save once it has outgrown its limit.
#include "platform/store/DiskStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/store/DiskFiles.h"

namespace uw {

using namespace disk_files;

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

}  // namespace uw
