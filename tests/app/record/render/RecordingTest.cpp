// Pictures out, through the program as a user asks for them: the bot's
// mission and a replay as numbered PNG frames (or a video), a scenario's
// snapshot, the same log with pictures or without, and places that cannot
// take the pictures refused before anything plays. Where nothing can draw
// at all, the tests say so and skip.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/record/Recording.h"
#include "platform/core/Engine.h"
#include "platform/packages/onfoot/Character.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ControlGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "platform/view/Camera.h"
#include "platform/view/Look.h"
#include "support/EngineFixture.h"
#include "support/Files.h"
#include "support/Program.h"

namespace {

namespace fs = std::filesystem;
using uw::testing::ProgramRun;
using uw::testing::read_file;
using uw::testing::run_underworld;
using uw::testing::TempDir;

#define SKIP_WITHOUT_GL()                                                        \
    do {                                                                         \
        std::string why_not;                                                     \
        record::Pictures probe;                                                  \
        if (!probe.ready(16, 16, why_not)) GTEST_SKIP() << "no GL: " << why_not; \
    } while (false)

std::vector<std::string> files_in(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

bool is_png(const std::string& path) { return read_file(path).starts_with("\x89PNG\r\n\x1a\n"); }

// Standard error without the lines that differ from run to run (how fast
// the game ran) or that tell where the pictures and the replay went.
std::string steady_err(const std::string& err) {
    std::string out;
    size_t at = 0;
    while (at < err.size()) {
        size_t nl = err.find('\n', at);
        if (nl == std::string::npos) nl = err.size();
        const std::string line = err.substr(at, nl - at);
        if (!line.starts_with("autoplay: ") && !line.starts_with("replay: ") &&
            !line.starts_with("underworld: this session's replay"))
            out += line + "\n";
        at = nl + 1;
    }
    return out;
}

TEST(Recording, TheBotsMissionAndItsReplayBecomePicturesAndTheirLogsStayTheSame) {
    SKIP_WITHOUT_GL();
    const TempDir dir;
    const std::string replay = dir.file("bot.replay");
    const ProgramRun plain = run_underworld("autoplay --mission 1 --verbose --replay-out '" + replay + "'");
    ASSERT_EQ(plain.code, 0) << plain.out << plain.err;

    const std::string frames = dir.file("mission");  // made by the recording
    const ProgramRun pictured =
        run_underworld("autoplay --mission 1 --verbose --record '" + frames + "' --every 40 --size 96x54");
    ASSERT_EQ(pictured.code, 0) << pictured.err;
    EXPECT_EQ(pictured.out, plain.out);
    EXPECT_EQ(steady_err(pictured.err), steady_err(plain.err)) << "the same log, line for line";
    const std::vector<std::string> written = files_in(frames);
    ASSERT_GE(written.size(), 20u) << "a mission of a minute, a picture every 40 frames";
    EXPECT_EQ(written.front(), "frame_000001.png");
    for (size_t i = 0; i < written.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06zu.png", i + 1);
        EXPECT_EQ(written[i], name) << "numbered in order, nothing else beside them";
        EXPECT_TRUE(is_png(frames + "/" + written[i])) << written[i];
    }
    EXPECT_NE(pictured.err.find("autoplay: " + std::to_string(written.size()) + " pictures in " + frames),
              std::string::npos)
        << pictured.err;

    const ProgramRun back = run_underworld("replay '" + replay + "'");
    const std::string replay_frames = dir.file("replay");
    const ProgramRun back_pictured =
        run_underworld("replay '" + replay + "' --record '" + replay_frames + "' --every 100 --size 64x36");
    ASSERT_EQ(back_pictured.code, 0) << back_pictured.out << back_pictured.err;
    EXPECT_EQ(back_pictured.out, back.out);
    EXPECT_GE(files_in(replay_frames).size(), 10u);
}

TEST(Recording, APlaceThatCannotTakeThePicturesIsRefusedBeforeAnythingPlays) {
    SKIP_WITHOUT_GL();
    const TempDir dir;
    uw::testing::write_file(dir.file("a_file"), "kept");
    fs::create_directory(dir.file("used"));
    uw::testing::write_file(dir.file("used/frame_000001.png"), "an older recording's");
    const struct {
        std::string where;
        std::string says;
        std::string env = {};
    } refused[] = {
        {dir.file("a_file"), "cannot record into " + dir.file("a_file") + ": it is a file, not a directory"},
        {dir.file("a_file/frames"),
         "cannot record into " + dir.file("a_file/frames") + ": cannot make the directory"},
        {dir.file("used"),
         "it holds the frames of another recording (frame_000001.png); record into an empty or a "
         "new directory"},
        {dir.file("nowhere/mission.mp4"), "cannot make the video " + dir.file("nowhere/mission.mp4") +
                                              ": there is no directory " + dir.file("nowhere")},
        {dir.file("a_file/mission.mp4"), "cannot make the video"},
        {dir.file("mission.mp4"), "a video needs ffmpeg, which is not installed here", "PATH=/nonexistent"},
    };
    for (const auto& r : refused) {
        const ProgramRun run = run_underworld("autoplay --mission 1 --record '" + r.where + "'", "", r.env);
        EXPECT_EQ(run.code, 2) << r.where << "\n" << run.err;
        EXPECT_NE(run.err.find(r.says), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << "nothing played: " << r.where;
    }
    EXPECT_EQ(read_file(dir.file("a_file")), "kept");
    EXPECT_EQ(read_file(dir.file("used/frame_000001.png")), "an older recording's");
    EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"a_file", "used"})) << "nothing left behind";
}

TEST(Recording, AVideoIsMadeWholeWhereFfmpegIsInstalled) {
    SKIP_WITHOUT_GL();
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg here";
    const TempDir dir;
    const std::string video = dir.file("mission.mp4");
    const ProgramRun run =
        run_underworld("autoplay --mission 1 --record '" + video + "' --every 10 --size 96x54");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(read_file(video).substr(4, 4), "ftyp") << "an MP4 file";
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"mission.mp4"}) << "nothing half-made beside it";
    EXPECT_NE(run.err.find("pictures in the video " + video), std::string::npos) << run.err;
}

TEST(Recording, AScenarioSnapshotWritesThePictureOnShow) {
    SKIP_WITHOUT_GL();
    const TempDir dir;
    const std::string script = dir.file("snap.scn"), picture = dir.file("square.png");
    uw::testing::write_file(script,
                            "set GameManager.CurrentLevel 2\nstore set int levelUnlock 2\nstart 4\n"
                            "until inactive Canvas/Loading within 2\nsnapshot " +
                                picture + " 64x36\nsnapshot " + dir.file("nowhere/x.png") + "\n");
    const ProgramRun run = run_underworld("run '" + script + "'");
    EXPECT_EQ(run.code, 1) << run.out << run.err;
    EXPECT_TRUE(is_png(picture));
    EXPECT_NE(run.out.find(script + ":6: no snapshot: cannot write " + dir.file("nowhere/x.png.tmp")),
              std::string::npos)
        << run.out;
}

// ---------------------------------------------------------------- in the picture

// A player's HUD, the camera looking at a grey wall: the crosshair image
// the aim moves, and a line of text at the top.
class RecordingPicture : public uw::testing::EngineTest {
protected:
    void SetUp() override {
        run([&](uw::Scene& s) {
            uw::GameObject& eye = s.create_object("Camera");
            eye.set_tag(uw::Camera::kMainCameraTag);
            eye.add_component<uw::Camera>();
            uw::GameObject& wall = s.create_object("Wall");
            wall.transform().set_position({0, 0, 10});
            wall.add_component<uw::Look>().add(uw::Primitive::Box, {}, {40, 40, 1}, {0.4f, 0.4f, 0.4f});
            uw::GameObject& canvas = s.create_object("Canvas");
            hud = &canvas.add_component<uw::ControlGroup>();
            uw::GameObject& mark = s.create_object("Crosshair", &canvas);
            crosshair = &mark.add_component<uw::UiRect>();
            crosshair->size = {64, 64};
            mark.add_component<uw::Image>().sprite = "crosshair";
            uw::GameObject& line = s.create_object("Title", &canvas);
            auto& box = line.add_component<uw::UiRect>();
            box.anchored_position = {0, 300};
            box.size = {600, 60};
            line.add_component<uw::Text>().text = "MISSION ONE";
            auto& player = s.create_object("Player").add_component<uw::Character>();
            player.crosshair = *crosshair;
            player.canvas = canvas.add_component<uw::Canvas>();
        });
    }
    std::vector<uint8_t> draw() {
        std::vector<uint8_t> rgba;
        std::string error;
        EXPECT_TRUE(pictures.draw(engine, kWidth, kHeight, rgba, error)) << error;
        return rgba;
    }
    // The light pixels (the crosshair's or a text's, on the dark grey
    // wall) within `r` of (x, y).
    static int light_near(const std::vector<uint8_t>& rgba, int x, int y, int r) {
        int n = 0;
        for (int j = std::max(0, y - r); j <= std::min(kHeight - 1, y + r); ++j)
            for (int i = std::max(0, x - r); i <= std::min(kWidth - 1, x + r); ++i)
                n += rgba[(static_cast<size_t>(j) * kWidth + static_cast<size_t>(i)) * 4] > 220;
        return n;
    }
    static constexpr int kWidth = 640, kHeight = 360;
    uw::ControlGroup* hud = nullptr;
    uw::UiRect* crosshair = nullptr;
    record::Pictures pictures;
};

TEST_F(RecordingPicture, TheHudShowsOverTheViewWithItsCrosshairWhereTheAimIsAsOpaqueAsItIs) {
    SKIP_WITHOUT_GL();
    const std::vector<uint8_t> middle = draw();
    EXPECT_GT(light_near(middle, kWidth / 2, kHeight / 2, 14), 20);
    EXPECT_EQ(light_near(middle, kWidth / 2 + 60, kHeight / 2, 10), 0) << "the wall round it";
    EXPECT_GT(light_near(middle, kWidth / 2, kHeight / 2 - 150, 20), 20) << "the HUD's text at the top";

    // Moved by an aid onto a target a quarter of the canvas right and up.
    crosshair->anchored_position = {320, 180};
    const std::vector<uint8_t> moved = draw();
    EXPECT_GT(light_near(moved, kWidth * 3 / 4, kHeight / 4, 14), 20);
    EXPECT_EQ(light_near(moved, kWidth / 2, kHeight / 2, 14), 0);

    hud->set_alpha(0);
    const std::vector<uint8_t> hidden = draw();
    EXPECT_EQ(light_near(hidden, kWidth * 3 / 4, kHeight / 4, 14), 0) << "the HUD faded out, and it with it";
    EXPECT_EQ(light_near(hidden, kWidth / 2, kHeight / 2 - 150, 20), 0);
}

}  // namespace
