// What a flush costs the frame. The game saves write-through: every profile
// write stores the whole profile and flushes the store, which holds about 40
// keys. Measured against a plain synchronous write and fsync of the same
// bytes, in the same run.
//
// And what reading a long save costs at start (one a killed game left, of
// thousands of records): against a plain read of the same bytes.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include "RatioReport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/store/DiskStore.h"
#include "profile/TestHooks.h"

namespace fs = std::filesystem;

namespace {

// mkdtemp writes the unique suffix over the six X's in place, so the template has to be a writable
// string and not a literal.
std::string make_temp_dir() {
    std::string tmpl = (fs::temp_directory_path() / "uw-bench-store-XXXXXX").string();
    return ::mkdtemp(tmpl.data());
}

// The keys a player's store holds after a few missions, besides the profile.
void fill_game_keys(uw::SettingsStore& s) {
    // Twenty-four integer keys in all. The live store, the baseline's bytes and the long save are
    // all filled from here, so their sizes stay comparable.
    s.set_int("COINS_EARNED", 125400);
    s.set_int("isNotFirstTime", 1);
    for (const char* k : {"Pistol1", "Pistol2", "Pistol3", "Pistol4", "Pistol5", "Vest1", "Vest2", "Vest3",
                          "Drink", "AutoAim", "AutoHeadShoot", "AutoRelode"})
        s.set_int(k, 1);
    for (const char* k :
         {"Pistol2Bullets", "AssaultRifleBullets", "MachineGunBullets", "ShotgunBullets", "PistolBullets"})
        s.set_int(k, 500);
    for (const char* k : {"Vehicle1", "Vehicle2", "Vehicle3"}) s.set_int(k, 1);
    s.set_int("isFriendDone", 100);
    s.set_int("ConsentAccepted", 1);
}

// The frame's side of a save: one profile write, which saves and flushes.
void BM_WriteThroughFlush(benchmark::State& state) {
    const std::string dir = make_temp_dir();
    {
        // The inner block ends the engine, and the store it took over, before remove_all deletes
        // the directory under them.
        uw::Engine engine;
        std::string error;
        auto disk = uw::DiskStore::open(dir, error);
        if (!disk) {
            state.SkipWithError(error.c_str());
            return;
        }
        // Taken before the move below, which leaves disk empty; the counters after the loop still
        // need the store.
        uw::DiskStore& store = *disk;
        engine.install<uw::SettingsStore>(std::move(disk));
        // Each call of this function builds an engine of its own, so the profile singletons are
        // dropped before Instance() is first asked here, and once more at the end while this
        // engine still lives.
        forget_profile_singletons_for_tests();
        fill_game_keys(store);
        Preferences& profile = Preferences::Instance();
        profile.Save();
        std::vector<double> blocked;
        // Room for 65,536 samples up front, so that the vector does not regrow inside the timed
        // loop until a run is longer than that.
        blocked.reserve(1 << 16);
        int32_t charges = 0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            // The value differs on each pass (1, 2, 3 and so on), so a write can't be passed over
            // as unchanged.
            profile.set_AutoAim(++charges);
            blocked.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(blocked.begin(), blocked.end());
        state.counters["keys"] = static_cast<double>(store.entries().size());
        // The samples are sorted by now, so an index gives a percentile: of 1,000 samples this is
        // number 990 counted from 0, with nine slower ones above it.
        state.counters["p99_us"] = blocked[blocked.size() * 99 / 100];
        state.counters["max_us"] = blocked.back();
        // Waits outside the loop, so the time to reach the disk is not part of the frame's cost; 0
        // here means the wait did not succeed within five seconds.
        state.counters["synced"] = store.wait_durable(std::chrono::seconds(5)) ? 1 : 0;
        forget_profile_singletons_for_tests();
    }
    fs::remove_all(dir);
}
// Wall time, since a thread blocked on the disk uses hardly any CPU time. It also adds the
// "/real_time" suffix to the name that main looks up.
BENCHMARK(BM_WriteThroughFlush)->UseRealTime();

// The baseline: the same bytes written and fsynced before returning.
void BM_SyncWriteAndFsync(benchmark::State& state) {
    const std::string dir = make_temp_dir();
    std::string bytes;
    {
        uw::MemoryStore m;
        fill_game_keys(m);
        // Fourteen integers here and the float below join the 24 game keys, which makes 39 entries
        // in the record.
        for (const char* k :
             {"level", "rateUs", "levelUnlock", "Playerno", "headGard", "lowerGard", "shieldvalue",
              "timebucks", "healthbucks", "autoHeadShoot", "autoAim", "autoReload", "revivePotion", "life"})
            m.set_int(k, 1);
        m.set_float("totalbucks", 0.0f);
        // A header and one record numbered 1 make up a complete save, built once so that the loop
        // times the file work alone.
        bytes = uw::save_file::header();
        uw::save_file::append_record(bytes, 1, m.entries());
    }
    const std::string path = dir + "/plain.save";
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // There is no loop for the rest of a short write: fewer bytes than asked for counts as a
        // failure.
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            ::fsync(fd) != 0) {
            state.SkipWithError("cannot write the baseline file");
            break;
        }
        ::close(fd);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
    fs::remove_all(dir);
}
BENCHMARK(BM_SyncWriteAndFsync)->UseRealTime();

// A save of 4,000 flushes of a 4 KB text beside the game's keys: 16 MiB.
std::string write_long_save(const std::string& dir) {
    // One store serves all the records. Each pass overwrites the same two keys, so every record
    // holds 25 entries and the file grows evenly.
    uw::MemoryStore m;
    fill_game_keys(m);
    std::string bytes = uw::save_file::header();
    for (uint64_t i = 1; i <= 4000; ++i) {
        // The letter changes from record to record ('b' for 1, 'a' again for 26), so neighbouring
        // records differ in their text as well as their number.
        m.set_string("page", std::string(4096, static_cast<char>('a' + i % 26)));
        m.set_int("COINS_EARNED", static_cast<int32_t>(i));
        uw::save_file::append_record(bytes, i, m.entries());
    }
    std::string path = dir + "/settings.save";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

// Lets the save parser read from an open descriptor. It borrows the descriptor: whoever opened it
// also closes it, after the last read.
class FdSource : public uw::save_file::Source {
public:
    explicit FdSource(int fd) : fd_(fd) {}
    bool read(char* buf, size_t n, size_t& got, std::string& error) override {
        got = 0;
        // One ::read may return less than asked for, so this goes on until the buffer is full. A
        // got below n therefore means the end of the file, which is still a success.
        while (got < n) {
            const ssize_t r = ::read(fd_, buf + got, n - got);
            if (r < 0) {
                error = "read failed";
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

void BM_LoadLongSave(benchmark::State& state) {
    const std::string dir = make_temp_dir();
    const std::string path = write_long_save(dir);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        FdSource in(fd);
        uw::save_file::Loaded loaded;
        std::string error;
        // The fd test comes first, so nothing is read from a failed open. The record count catches
        // a load that stopped early and would look fast.
        if (fd < 0 || !uw::save_file::parse(in, loaded, error) || loaded.records != 4000) {
            state.SkipWithError("cannot load the long save");
            break;
        }
        benchmark::DoNotOptimize(loaded.entries);
        ::close(fd);
    }
    state.counters["MiB"] = static_cast<double>(fs::file_size(path)) / (1 << 20);
    fs::remove_all(dir);
}
BENCHMARK(BM_LoadLongSave)->UseRealTime()->Unit(benchmark::kMillisecond);

// The baseline: the same file read into memory, nothing checked.
void BM_ReadLongFile(benchmark::State& state) {
    const std::string dir = make_temp_dir();
    const std::string path = write_long_save(dir);
    // Allocated once, outside the loop, so that the baseline pays for reading and not for memory.
    std::string bytes(fs::file_size(path), '\0');
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        size_t got = 0;
        ssize_t r = 0;
        // Once the buffer is full the count asked for is 0, read returns 0 and the loop ends.
        while (fd >= 0 && (r = ::read(fd, bytes.data() + got, bytes.size() - got)) > 0)
            got += static_cast<size_t>(r);
        if (fd < 0 || got != bytes.size()) {
            state.SkipWithError("cannot read the long save");
            break;
        }
        benchmark::DoNotOptimize(bytes.data());
        ::close(fd);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_ReadLongFile)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::run(argc, argv, [](const bench::Times& t) {
        const double ours = bench::time_of(t, "BM_WriteThroughFlush/real_time");
        const double plain = bench::time_of(t, "BM_SyncWriteAndFsync/real_time");
        // Both times must be above zero, which also keeps the ratio from dividing by zero.
        if (ours > 0 && plain > 0) {
            std::printf("frame blocked per flush: %.2f us (write-through of the whole profile, ~40 keys)\n",
                        ours / 1000.0);
            std::printf("plain synchronous write + fsync: %.2f us\n", plain / 1000.0);
            // Above 1 means the game's save blocks for less time: 5,000 us against 50 us prints
            // 100.0x.
            std::printf("ratio (plain / write-through): %.1fx\n", plain / ours);
        }
        // In milliseconds, the unit of these two.
        const double load = bench::time_of(t, "BM_LoadLongSave/real_time");
        const double read = bench::time_of(t, "BM_ReadLongFile/real_time");
        if (load > 0 && read > 0)
            std::printf("loading a 16 MiB save of 4,000 records: %.1f ms, %.1fx a plain read of it\n", load,
                        load / read);
    });
}
