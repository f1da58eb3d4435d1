// What a flush costs the frame. The game saves write-through: every profile
// write stores the whole profile and flushes the store, which holds about 40
// keys. Measured against a plain synchronous write and fsync of the same
// bytes, in the same run.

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

std::string make_temp_dir() {
    std::string tmpl = (fs::temp_directory_path() / "uw-bench-store-XXXXXX").string();
    return ::mkdtemp(tmpl.data());
}

// The keys a player's store holds after a few missions, besides the profile.
void fill_game_keys(uw::SettingsStore& s) {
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
        uw::Engine engine;
        std::string error;
        auto disk = uw::DiskStore::open(dir, error);
        if (!disk) {
            state.SkipWithError(error.c_str());
            return;
        }
        uw::DiskStore& store = *disk;
        engine.install<uw::SettingsStore>(std::move(disk));
        forget_profile_singletons_for_tests();
        fill_game_keys(store);
        Preferences& profile = Preferences::Instance();
        profile.Save();
        std::vector<double> blocked;
        blocked.reserve(1 << 16);
        int32_t charges = 0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            profile.set_AutoAim(++charges);
            blocked.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(blocked.begin(), blocked.end());
        state.counters["keys"] = static_cast<double>(store.entries().size());
        state.counters["p99_us"] = blocked[blocked.size() * 99 / 100];
        state.counters["max_us"] = blocked.back();
        state.counters["synced"] = store.wait_durable(std::chrono::seconds(5)) ? 1 : 0;
        forget_profile_singletons_for_tests();
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_WriteThroughFlush)->UseRealTime();

// The baseline: the same bytes written and fsynced before returning.
void BM_SyncWriteAndFsync(benchmark::State& state) {
    const std::string dir = make_temp_dir();
    std::string bytes;
    {
        uw::MemoryStore m;
        fill_game_keys(m);
        for (const char* k :
             {"level", "rateUs", "levelUnlock", "Playerno", "headGard", "lowerGard", "shieldvalue",
              "timebucks", "healthbucks", "autoHeadShoot", "autoAim", "autoReload", "revivePotion", "life"})
            m.set_int(k, 1);
        m.set_float("totalbucks", 0.0f);
        bytes = uw::save_file::header();
        uw::save_file::append_record(bytes, 1, m.entries());
    }
    const std::string path = dir + "/plain.save";
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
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

}  // namespace

int main(int argc, char** argv) {
    return bench::run(argc, argv, [](const bench::Times& t) {
        const double ours = bench::time_of(t, "BM_WriteThroughFlush/real_time");
        const double plain = bench::time_of(t, "BM_SyncWriteAndFsync/real_time");
        if (ours <= 0 || plain <= 0) return;
        std::printf("frame blocked per flush: %.2f us (write-through of the whole profile, ~40 keys)\n",
                    ours / 1000.0);
        std::printf("plain synchronous write + fsync: %.2f us\n", plain / 1000.0);
        std::printf("ratio (plain / write-through): %.1fx\n", plain / ours);
    });
}
