// What recording a session costs each frame of play. The frames of a real
// session, the bot's mission 1 kept in tests/replays (the loading scene, the
// menus, the mission won: its stick moves nearly every frame, so nearly
// every frame writes a line), played back from the replay; against the same
// frames with a recorder listening and writing the replay again (to
// /dev/null), in the same run.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include "RatioReport.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/cli/Version.h"
#include "content/Content.h"
#include "platform/core/Engine.h"
#include "platform/replay/Playback.h"
#include "platform/replay/Reader.h"
#include "platform/replay/Recorder.h"
#include "platform/store/SettingsStore.h"
#include "profile/TestHooks.h"

namespace {

namespace rp = uw::replay;

class Session {
public:
    explicit Session(bool record) : record_(record) {
        std::string error;
        if (!reader_.open(UW_REPLAY_FILE, program_version(), error) || !reader_.check(error)) {
            std::fprintf(stderr, "bench_replay: %s\n", error.c_str());
            std::exit(1);
        }
        start();
    }
    ~Session() {
        recorder_.reset();
        engine_.reset();
        forget_profile_singletons_for_tests();
    }

    // From the replay's first frame again.
    void start() {
        recorder_.reset();
        engine_.reset();
        forget_profile_singletons_for_tests();
        const rp::Header& h = reader_.header();
        engine_ = std::make_unique<uw::Engine>(uw::EngineOptions{h.seed, h.frame_time, h.load_time});
        auto store = std::make_unique<uw::MemoryStore>();
        rp::put_settings(*store, h);
        engine_->install<uw::SettingsStore>(std::move(store));
        register_content(*engine_);
        engine_->load_scene(h.start_scene);
        rp::set_up(*engine_, h);
        if (record_)
            recorder_ = std::make_unique<rp::Recorder>(*engine_, ::open("/dev/null", O_WRONLY | O_CLOEXEC),
                                                       rp::Recorder::Start{"bench", h.seed, h.start_scene});
        reader_.rewind();
        left_ = 0;
    }

    // One frame of the session; false once the replay is over.
    bool frame() {
        std::string error;
        if (left_ == 0) {
            if (!reader_.next(group_, error)) return false;
            left_ = group_.frames;
        }
        if (left_ == 1)
            for (const rp::Event& e : group_.events) rp::feed(*engine_, e);
        engine_->step();
        --left_;
        return true;
    }

private:
    bool record_;
    rp::Reader reader_;
    std::unique_ptr<uw::Engine> engine_;
    std::unique_ptr<rp::Recorder> recorder_;
    rp::Frames group_;
    uint64_t left_ = 0;
};

void run(benchmark::State& state, bool record) {
    Session s(record);
    for (auto _ : state) {
        if (s.frame()) continue;
        state.PauseTiming();
        s.start();
        state.ResumeTiming();
        s.frame();
    }
}

void BM_SessionFrame(benchmark::State& state) { run(state, false); }
void BM_SessionFrameRecorded(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_SessionFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SessionFrameRecorded)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::run(argc, argv, [](const bench::Times& t) {
        const double plain = bench::time_of(t, "BM_SessionFrame");
        const double recorded = bench::time_of(t, "BM_SessionFrameRecorded");
        if (plain > 0 && recorded > 0)
            std::printf("a frame of play recorded / not recorded = %.3f (%+.2f us a frame)\n",
                        recorded / plain, recorded - plain);
    });
}
