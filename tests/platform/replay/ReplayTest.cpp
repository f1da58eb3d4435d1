// Replays: what the recorder hears and writes, and the reader's refusal of
// anything it cannot play, a cut file read up to its last whole frame.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/VirtualButton.h"
#include "platform/replay/Reader.h"
#include "platform/replay/Recorder.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "support/EngineFixture.h"
#include "support/Files.h"

namespace {

namespace rp = uw::replay;
using Kind = rp::Event::Kind;

rp::Event ev(Kind k, std::string name, double value = 0, int namesake = 1) {
    rp::Event e;
    e.kind = k;
    e.name = std::move(name);
    e.value = value;
    e.namesake = namesake;
    return e;
}

bool same(const rp::Event& a, const rp::Event& b) {
    return a.kind == b.kind && a.name == b.name && a.namesake == b.namesake &&
           std::bit_cast<uint64_t>(a.value) == std::bit_cast<uint64_t>(b.value);
}

bool same(const uw::SettingsStore::Entry& a, const uw::SettingsStore::Entry& b) {
    if (a.index() != b.index()) return false;
    if (const float* f = std::get_if<float>(&a))
        return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(b));
    return a == b;
}

rp::Header header() {
    rp::Header h;
    h.version = "0.1.0";
    h.seed = 42;
    h.frame_time = 1.0 / 30;
    return h;
}

// Every group of a read replay, or the error that stopped the reading.
std::vector<rp::Frames> groups(rp::Reader& r, std::string& error) {
    std::vector<rp::Frames> out;
    rp::Frames f;
    while (r.next(f, error)) out.push_back(f);
    return out;
}

TEST(ReplayFormat, WhatIsWrittenReadsBackExactly) {
    rp::Header h = header();
    h.seed = std::numeric_limits<uint64_t>::max();
    h.platform = "iPhone Player";
    h.ads = rp::Ads{false, 1};
    h.start_scene = 4;
    h.settings = {{"COINS_EARNED", int32_t{-2147483647 - 1}},
                  {"Volume", -0.0f},
                  {"Nan", std::bit_cast<float>(0x7fc12345u)},
                  {"Far", std::numeric_limits<float>::infinity()},
                  {"Name \"quoted\"; #1", std::string("two\nlines\t\x01\x7f caf\xc3\xa9")},
                  {"Empty", std::string()}};
    h.store_said = {{uw::LogLevel::Warning, "settings file /home/p/settings.save is damaged"},
                    {uw::LogLevel::Error, "settings lost: \"kept\""}};
    // Enough long inputs before one frame that the group runs over lines.
    std::vector<rp::Event> many;
    for (int i = 0; i < 300; ++i) many.push_back(ev(Kind::Press, std::string(60, 'a' + i % 26)));
    const std::vector<std::vector<rp::Event>> written = {
        {ev(Kind::Press, "Fire"), ev(Kind::Release, "Enter"), ev(Kind::KeyDown, "Escape"),
         ev(Kind::KeyUp, "Escape"), ev(Kind::Axis, "Horizontal", static_cast<double>(0.1f)),
         ev(Kind::Axis, "Vertical", -0.0), ev(Kind::Click, "Canvas/Menu/Play; now", 0, 3),
         ev(Kind::FrameTime, "", 1.0 / 60)},
        {},
        many,
    };
    std::string text = rp::header_text(h);
    for (size_t i = 0; i < written.size(); ++i) text += rp::frames_text(i + 1, written[i]);
    rp::End end;
    end.frames = 6;
    end.log_checked = true;
    end.log_lines = 12;
    end.log_digest = 0x0123456789abcdefull;
    end.outcome = "mission 1 won; 1200 coins";
    text += rp::end_text(end);

    rp::Reader r;
    std::string error;
    ASSERT_TRUE(r.read("t.replay", text, "0.1.0", error)) << error;
    ASSERT_TRUE(r.check(error)) << error;
    EXPECT_EQ(r.header().seed, h.seed);
    EXPECT_EQ(r.header().frame_time, h.frame_time);
    EXPECT_EQ(r.header().platform, h.platform);
    ASSERT_TRUE(r.header().ads);
    EXPECT_FALSE(r.header().ads->rewarded_complete);
    EXPECT_EQ(r.header().start_scene, 4);
    ASSERT_EQ(r.header().settings.size(), h.settings.size());
    for (const auto& [k, v] : h.settings) EXPECT_TRUE(same(r.header().settings.at(k), v)) << k;
    EXPECT_EQ(r.header().store_said, h.store_said);

    const std::vector<rp::Frames> read = groups(r, error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(read[i].frames, i + 1);
        ASSERT_EQ(read[i].events.size(), written[i].size()) << i;
        for (size_t j = 0; j < written[i].size(); ++j)
            EXPECT_TRUE(same(read[i].events[j], written[i][j])) << j;
    }
    EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 20) << "the long group ran over lines";
    ASSERT_TRUE(r.end());
    EXPECT_EQ(r.end()->log_digest, end.log_digest);
    EXPECT_EQ(r.end()->outcome, end.outcome);
    EXPECT_EQ(r.frames(), 6u);
    EXPECT_FALSE(r.cut());
}

// What the reader says of a replay, read and checked: empty when it plays.
std::string refusal(const std::string& text) {
    rp::Reader r;
    std::string error;
    if (r.read("bad.replay", text, "0.1.0", error)) r.check(error);
    return error;
}

TEST(ReplayReader, AnythingItCannotPlayIsRefusedSayingWhere) {
    const std::string start = rp::header_text(header());  // seven lines, "frames" the last
    const std::string top = "underworld replay 1\nversion 0.1.0\n";
    const std::string long_name(2000, 'x');
    std::string crowd = "1 press A";
    for (int i = 0; i < 4096; ++i) crowd += i % 400 == 399 ? ";\npress A" : "; press A";
    const struct {
        std::string text;
        std::string said;
    } cases[] = {
        {"", "bad.replay:1: not a replay: it is cut short"},
        {"GIF89a\x01\x02\n", "bad.replay:1: not a replay: it should begin with \"underworld replay 1\""},
        {"underworld replay 2\n", "bad.replay:1: a replay of format '2', which this underworld cannot read"},
        {"underworld replay 1\nversion 9.9\n",
         "bad.replay:2: a replay of underworld '9.9'; this is underworld 0.1.0"},
        {top + "seed 1\nseed 2\n", "bad.replay:4: a second 'seed' line"},
        {top + "seed -1\n",
         "bad.replay:3: seed needs a whole number from 0 to 18446744073709551615, got '-1'"},
        {top + "seed 1e300\n", "bad.replay:3: seed needs a whole number"},
        {top + "frame-time 0\n", "bad.replay:3: frame-time needs a number from 0.001 to 1, got '0'"},
        {top + "frame-time nan\n", "bad.replay:3: frame-time needs a number from 0.001 to 1, got 'nan'"},
        {top + "load-time 1e9\n", "bad.replay:3: load-time needs a number from 0 to 86400"},
        {top + "store int K 2147483648\n", "bad.replay:3: store int needs a 32-bit whole number"},
        {top + "store float K 1.5\n", "bad.replay:3: store float needs its bits as 0x and eight hex digits"},
        {top + "store text K\n", "bad.replay:3: store needs a value"},
        {top + "cheat on\n", "bad.replay:3: unknown line 'cheat' in the replay's start"},
        {top + "store-said loudly x\n",
         "bad.replay:3: store-said needs info, warning or error, got 'loudly'"},
        {top + "frames\n", "bad.replay:3: the replay's start has no 'seed' line"},
        {top + "seed 1\n", "bad.replay:3: the replay ends before its frames begin: the file was cut short"},
        {start + "0\n", "bad.replay:8: a line of frames needs a whole number from 1 to 10368000, got '0'"},
        {start + "1000000000\n", "bad.replay:8: a line of frames needs a whole number from 1 to 10368000"},
        {start + "10000000\n1000000\n", "bad.replay:9: the replay runs more than 10368000 frames"},
        {start + "1 jump\n", "bad.replay:8: unknown input 'jump'"},
        {start + "1 press\n", "bad.replay:8: press and release need a button"},
        {start + "1 press A;; press B\n", "bad.replay:8: an input is missing between two ';'"},
        {start + "1 axis Vertical 2\n", "bad.replay:8: axis needs a value from -1 to 1, got '2'"},
        {start + "1 axis Vertical nan\n", "bad.replay:8: axis needs a value from -1 to 1, got 'nan'"},
        {start + "1 frame-time 5\n", "bad.replay:8: frame-time needs a number from 0.001 to 1"},
        {start + "1 click \"Canvas/Play\n", "bad.replay:8: unterminated quote"},
        {start + "1 click Canvas/Play 1\n", "bad.replay:8: click's namesake needs a whole number from 2"},
        {start + "1 press " + long_name + "\n", "bad.replay:8: a word longer than 1024 bytes"},
        {start + "1 press " + std::string(100000, 'x') + "\n",
         "bad.replay:8: a line of frames is at most 8192 bytes; this one has 100008"},
        {start + crowd + "\n", "more than 4096 inputs before one frame"},
        {start + "1\n\n", "bad.replay:9: an empty line among the frames"},
        {start + "3\nend frames 5 log unchecked outcome x\n",
         "bad.replay:9: the end line says 5 frames, the lines before it hold 3"},
        {start + "3\nend frames 3 log 1 xyz outcome x\n",
         "bad.replay:9: the log's digest is sixteen hex digits"},
        {start + "3\nend frames 3 log unchecked outcome x\n1\n", "bad.replay:10: a line after the end line"},
    };
    for (const auto& c : cases) {
        const std::string said = refusal(c.text);
        EXPECT_NE(said.find(c.said), std::string::npos) << "wanted: " << c.said << "\ngot: " << said;
    }
}

TEST(ReplayReader, AFileTooLargeIsRefusedBeforeItIsReadAndAFifoIsNeverOpenedToBlock) {
    uw::testing::TempDir dir;
    const std::string big = dir.file("big.replay");
    {
        const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(rp::limits::kMaxFileBytes) + 1), 0);  // sparse
        ::close(fd);
    }
    rp::Reader r;
    std::string error;
    EXPECT_FALSE(r.open(big, "0.1.0", error));
    EXPECT_NE(error.find("big.replay: a replay is at most 64 MiB"), std::string::npos) << error;
    const std::string fifo = dir.file("fifo.replay");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_FALSE(r.open(fifo, "0.1.0", error));
    EXPECT_NE(error.find("fifo.replay: not a replay but a FIFO"), std::string::npos) << error;
    EXPECT_FALSE(r.open(dir.path(), "0.1.0", error));
    EXPECT_NE(error.find("not a replay but a directory"), std::string::npos) << error;
}

TEST(ReplayReader, AFileCutAnywhereReadsUpToItsLastWholeGroupOfFrames) {
    std::string text = rp::header_text(header());
    const size_t header_end = text.size();
    // Where each group ends, and the frames up to there.
    std::vector<std::pair<size_t, uint64_t>> ends;
    uint64_t frames = 0;
    std::vector<rp::Event> long_group;
    for (int i = 0; i < 600; ++i) long_group.push_back(ev(Kind::Axis, "Horizontal", i % 2 ? 1.0 : -1.0));
    for (int i = 1; i <= 40; ++i) {
        const auto events = i == 20 ? long_group
                            : i % 3
                                ? std::vector<rp::Event>{ev(Kind::Press, "Fire"), ev(Kind::Release, "Fire")}
                                : std::vector<rp::Event>{};
        text += rp::frames_text(static_cast<uint64_t>(i), events);
        frames += static_cast<uint64_t>(i);
        ends.emplace_back(text.size(), frames);
    }
    for (size_t cut = 0; cut < text.size(); ++cut) {
        rp::Reader r;
        std::string error;
        if (cut < header_end) {
            EXPECT_FALSE(r.read("cut.replay", text.substr(0, cut), "0.1.0", error)) << cut;
            EXPECT_NE(error.find("cut short"), std::string::npos) << cut << ": " << error;
            continue;
        }
        ASSERT_TRUE(r.read("cut.replay", text.substr(0, cut), "0.1.0", error)) << cut << ": " << error;
        ASSERT_TRUE(r.check(error)) << cut << ": " << error;
        uint64_t whole = 0;
        for (const auto& [end, f] : ends)
            if (end <= cut) whole = f;
        EXPECT_EQ(r.frames(), whole) << cut;
        bool at_a_group_end = cut == header_end;
        for (const auto& [end, f] : ends) at_a_group_end = at_a_group_end || end == cut;
        EXPECT_EQ(r.cut(), !at_a_group_end) << cut;
    }
}

// ---- the recorder

class Recording : public uw::testing::EngineTest {
public:
    uw::testing::TempDir dir;
    std::string path = dir.file("session.replay");

    int open_file() { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644); }

    rp::Reader read_back() {
        rp::Reader r;
        std::string error;
        EXPECT_TRUE(r.open(path, "test", error)) << error;
        EXPECT_TRUE(r.check(error)) << error;
        return r;
    }
};

TEST_F(Recording, HearsWhatThePlatformFedBeforeEachFrameAndNothingTheGameDid) {
    engine.service<uw::SettingsStore>().set_int("COINS_EARNED", 300);
    auto& door = object("CarDoor", &object("Canvas"));
    door.add_component<uw::VirtualButton>().button = "Enter";
    door.add_component<uw::Button>().bind(door, "VirtualButton", "Tap");
    auto& locked = object("Locked");
    locked.add_component<uw::Button>().interactable = false;
    auto& input = engine.service<uw::Input>();

    rp::Recorder rec(engine, open_file(), {"test", 7, 2});
    engine.step();
    input.press("Fire");
    input.set_axis("Vertical", 1);
    input.set_axis("Vertical", 1);  // held where it is: nothing new
    input.set_axis("Horizontal", 0);
    input.set_axis("Horizontal", -0.0f);                         // not 0 to the game's trigonometry
    EXPECT_EQ(door.get_component<uw::Button>()->click(), "");    // its tap is the game's doing
    EXPECT_NE(locked.get_component<uw::Button>()->click(), "");  // refused: nothing happened
    engine.step();
    engine.run_frames(70);
    engine.set_frame_time(1.0 / 30);
    input.key_down("Escape");
    engine.step();
    input.release("Fire");  // after the last frame: it never reached one
    rec.finish("done");

    rp::Reader r = read_back();
    EXPECT_EQ(r.header().seed, 7u);
    EXPECT_EQ(r.header().start_scene, 2);
    EXPECT_TRUE(same(r.header().settings.at("COINS_EARNED"), int32_t{300}));
    std::string error;
    const std::vector<rp::Frames> g = groups(r, error);
    ASSERT_EQ(g.size(), 3u) << error;
    EXPECT_EQ(g[0].frames, 2u) << "the first frame, fed nothing, and the second";
    ASSERT_EQ(g[0].events.size(), 4u);
    EXPECT_TRUE(same(g[0].events[0], ev(Kind::Press, "Fire")));
    EXPECT_TRUE(same(g[0].events[1], ev(Kind::Axis, "Vertical", 1)));
    EXPECT_TRUE(same(g[0].events[2], ev(Kind::Axis, "Horizontal", -0.0)));
    EXPECT_TRUE(same(g[0].events[3], ev(Kind::Click, "Canvas/CarDoor")));
    EXPECT_EQ(g[1].frames, 60u) << "an idle second still gets its line";
    EXPECT_EQ(g[2].frames, 11u);
    ASSERT_EQ(g[2].events.size(), 2u);
    EXPECT_TRUE(same(g[2].events[0], ev(Kind::KeyDown, "Escape")));
    EXPECT_TRUE(same(g[2].events[1], ev(Kind::FrameTime, "", 1.0 / 30))) << "noticed as the frame began";
    ASSERT_TRUE(r.end());
    EXPECT_EQ(r.end()->frames, 73u);
    EXPECT_EQ(r.end()->outcome, "done");
    EXPECT_TRUE(r.end()->log_checked);
}

TEST_F(Recording, AKilledSessionLeavesAReplayUpToItsLastLineAndNoEnd) {
    auto& input = engine.service<uw::Input>();
    {
        rp::Recorder rec(engine, open_file(), {"test", 1, 0});
        for (int i = 0; i < 100; ++i) {
            if (i % 10 == 0) input.press("Fire");
            engine.step();
        }
        EXPECT_EQ(rec.frames(), 91u);
        // Gone without finishing, as a killed process goes.
    }
    EXPECT_EQ(engine.feed_listener(), nullptr);
    rp::Reader r = read_back();
    EXPECT_EQ(r.frames(), 91u) << "the frame whose input it wrote last";
    EXPECT_FALSE(r.end());
    EXPECT_FALSE(r.cut());
}

TEST_F(Recording, AnEngineThatHasRunIsNotRecordedFromHalfway) {
    engine.step();
    rp::Recorder rec(engine, open_file(), {"test", 1, 0});
    EXPECT_NE(rec.problem().find("starts with the engine's first frame"), std::string::npos) << rec.problem();
    EXPECT_EQ(engine.feed_listener(), nullptr);
}

}  // namespace
