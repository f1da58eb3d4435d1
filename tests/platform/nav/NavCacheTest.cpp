// Bakes kept on disk: read back by the next run instead of baking when they
// are sound bakes of the very same geometry, and never trusted otherwise.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/nav/NavCache.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/BoxCollider.h"
#include "support/Files.h"

namespace uw::testing {
namespace {

// A 30 m yard with a wall across it that a walk from south to north goes
// round the east end of.
void yard(Scene& s, float wall_end) {
    GameObject& ground = s.create_object("Ground");
    ground.transform().set_position({0, -0.5f, 0});
    ground.add_component<BoxCollider>().size = {30, 1, 30};
    ground.add_component<NavMeshSource>();
    GameObject& wall = s.create_object("Wall");
    const float length = wall_end + 14;
    wall.transform().set_position({wall_end - length / 2, 1.5f, 0});
    wall.add_component<BoxCollider>().size = {length, 3, 1};
    wall.add_component<NavMeshSource>().kind = NavMeshSource::Kind::Obstacle;
}

// A run of the program: a fresh engine with its bakes kept in `dir`,
// running the yard, and the way round the wall it finds.
struct ProgramRun {
    Engine engine;
    Navigation& nav;
    std::vector<Vec3> path;

    explicit ProgramRun(const std::string& dir, float wall_end = 8) : nav(engine.service<Navigation>()) {
        nav.set_cache_dir(dir);
        auto scene = std::make_unique<Scene>(0, "Yard");
        yard(*scene, wall_end);
        engine.run_scene(std::move(scene));
        EXPECT_EQ(nav.find_path({0, 0, -10}, {0, 0, 10}, path), Navigation::PathStatus::Found);
    }
    // What it said of the bakes it found on disk.
    std::vector<std::string> said() const {
        std::vector<std::string> out;
        for (const auto& l : engine.log().lines())
            if (l.text.rfind("navigation bake ", 0) == 0) out.push_back(l.text);
        return out;
    }
};

std::vector<std::string> files_in(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

bool same_path(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Vec3)) == 0;
}

TEST(NavCache, TheNextRunReadsTheBakeBackAndFindsTheSamePaths) {
    TempDir dir;
    std::vector<Vec3> first_path;
    int32_t first_polygons = 0;
    {
        ProgramRun first(dir.path());
        EXPECT_EQ(first.nav.bakes(), 1);
        EXPECT_EQ(first.nav.loads(), 0);
        first_path = first.path;
        first_polygons = first.nav.polygon_count();
    }
    ASSERT_EQ(files_in(dir.path()).size(), 1u) << "the bake, and no temporary file left";
    {
        ProgramRun second(dir.path());
        EXPECT_EQ(second.nav.bakes(), 0) << "read back, not baked";
        EXPECT_EQ(second.nav.loads(), 1);
        EXPECT_GT(second.path.size(), 2u);
        EXPECT_TRUE(same_path(first_path, second.path)) << "to the bit";
        EXPECT_EQ(second.nav.polygon_count(), first_polygons);
        EXPECT_TRUE(second.said().empty());
    }
    // Other geometry is another bake, kept beside the first.
    {
        ProgramRun moved_wall(dir.path(), 4);
        EXPECT_EQ(moved_wall.nav.bakes(), 1);
        EXPECT_FALSE(same_path(first_path, moved_wall.path));
    }
    EXPECT_EQ(files_in(dir.path()).size(), 2u);
    ProgramRun again(dir.path());
    EXPECT_EQ(again.nav.loads(), 1);
    EXPECT_TRUE(same_path(first_path, again.path));
}

class DamagedBake : public ::testing::Test {
protected:
    TempDir dir;
    std::string file;   // the sound bake of the yard
    std::string sound;  // its bytes
    uint64_t fingerprint = 0;
    std::vector<Vec3> baked_path;

    void SetUp() override {
        ProgramRun first(dir.path());
        baked_path = first.path;
        const std::vector<std::string> files = files_in(dir.path());
        ASSERT_EQ(files.size(), 1u);
        file = files.front();
        sound = read_file(file);
        ASSERT_GT(sound.size(), 40u);
        for (int i = 0; i < 8; ++i)
            fingerprint |= uint64_t{static_cast<unsigned char>(sound[16 + i])} << (8 * i);
        ASSERT_EQ(file, navcache::file_for(dir.path(), fingerprint));
    }
    // What a file with `bytes` in the bake's place is taken for.
    std::string refused_as(const std::string& bytes) const {
        std::string why;
        if (navcache::decode(bytes, fingerprint, why)) return "";
        return why;
    }
    // The next run finds `bytes` there: it bakes again, says why the file
    // would not do, finds the paths of a bake, and leaves a sound file.
    void expect_baked_again(const std::string& bytes, const std::string& why) {
        write_file(file, bytes);
        ProgramRun next(dir.path());
        EXPECT_EQ(next.nav.bakes(), 1);
        EXPECT_EQ(next.nav.loads(), 0);
        EXPECT_TRUE(same_path(next.path, baked_path));
        ASSERT_EQ(next.said().size(), 1u);
        EXPECT_EQ(next.said().front(), "navigation bake " + file + " is " + why + ": baking scene 0 again");
        EXPECT_EQ(next.engine.log().error_count(), 0u);
        EXPECT_EQ(read_file(file), sound) << "written anew";
    }
};

TEST_F(DamagedBake, CutShortAtEveryByteItIsNotRead) {
    for (size_t n = 0; n < sound.size(); ++n)
        EXPECT_NE(refused_as(sound.substr(0, n)), "") << "cut to " << n << " bytes";
    EXPECT_EQ(refused_as(sound), "");
    for (size_t n : {size_t{0}, size_t{39}, size_t{40}, sound.size() / 2, sound.size() - 1}) {
        SCOPED_TRACE("cut to " + std::to_string(n));
        expect_baked_again(sound.substr(0, n),
                           n < 40 ? "cut short before the end of its header" : "cut short");
    }
    expect_baked_again(sound + "more", "longer than it says");
}

TEST_F(DamagedBake, AnyByteFlippedItIsNotRead) {
    for (size_t i = 0; i < sound.size(); ++i) {
        std::string damaged = sound;
        damaged[i] = static_cast<char>(damaged[i] ^ 0x20);
        EXPECT_NE(refused_as(damaged), "") << "byte " << i;
    }
    std::string damaged = sound;
    damaged[sound.size() / 2] = static_cast<char>(damaged[sound.size() / 2] ^ 1);
    expect_baked_again(damaged, "damaged (its checksum does not match)");
}

TEST_F(DamagedBake, AFileOfAnotherKindIsNotRead) {
    const std::string tile = sound.substr(40);
    auto with_byte = [&](size_t at, char v) {
        std::string s = sound;
        s[at] = v;
        return s;
    };
    // Tiles gone wrong with the checksum made good, sound as files and
    // unsound as meshes. Detour's tile: a 100-byte header (its polygon
    // count at 24, its corner count at 28), the corners (12 bytes each),
    // then the polygons (a link, then the corners' indices).
    auto int_at = [](const std::string& b, size_t at) {
        int32_t v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    };
    auto rewrapped = [&](std::string t) {
        const std::vector<unsigned char> f =
            navcache::encode(fingerprint, reinterpret_cast<const unsigned char*>(t.data()), t.size());
        return std::string(f.begin(), f.end());
    };
    std::string more_corners = tile;
    const int32_t corners = int_at(tile, 28) + 1;
    std::memcpy(more_corners.data() + 28, &corners, 4);
    std::string corner_past_the_end = tile;
    const size_t first_index = 100 + 12 * static_cast<size_t>(int_at(tile, 28)) + 4;
    corner_past_the_end[first_index] = corner_past_the_end[first_index + 1] = static_cast<char>(0xff);
    const struct {
        const char* what;
        std::string bytes;
        std::string why;
    } cases[] = {
        {"another program's file", "#!/bin/sh\necho not a bake\n" + std::string(64, ' '),
         "not a navigation bake"},
        {"another version", with_byte(8, static_cast<char>(navcache::kVersion + 1)), "of another version"},
        {"laid out for another build", with_byte(12, static_cast<char>(sound[12] ^ 1)),
         "laid out for another build"},
        {"the bake of other geometry", with_byte(16, static_cast<char>(sound[16] ^ 1)),
         "the bake of other geometry"},
        {"a tile counting more corners than it holds", rewrapped(more_corners),
         "a tile whose size does not match its counts"},
        {"a tile's polygon pointing past its corners", rewrapped(corner_past_the_end),
         "a tile with a polygon pointing outside it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expect_baked_again(c.bytes, c.why);
    }
}

TEST(NavCache, AFolderThatCannotTakeTheBakeJustMeansBaking) {
    TempDir dir;
    write_file(dir.file("plain"), "a file, not a folder");
    const struct {
        const char* what;
        std::string folder;
    } cases[] = {
        {"a folder under a plain file", dir.file("plain") + "/cache"},
        {"a folder that is a plain file", dir.file("plain")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int run = 0; run < 2; ++run) {
            ProgramRun r(c.folder);
            EXPECT_EQ(r.nav.bakes(), 1);
            EXPECT_EQ(r.engine.log().error_count(), 0u);
            EXPECT_TRUE(r.said().empty());
        }
    }
    EXPECT_EQ(read_file(dir.file("plain")), "a file, not a folder");
}

TEST(NavCache, AFifoInTheBakesPlaceIsNoBakeAndBlocksNothing) {
    TempDir dir;
    std::string name;
    {
        ProgramRun first(dir.path());
        name = files_in(dir.path()).front();
    }
    std::filesystem::remove(name);
    ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0);
    ProgramRun next(dir.path());
    EXPECT_EQ(next.nav.bakes(), 1);
    ASSERT_EQ(next.said().size(), 1u);
    EXPECT_NE(next.said().front().find("is not a regular file"), std::string::npos) << next.said().front();
}

TEST(NavCache, ItKeepsSoManyBakesAndDropsTheOldest) {
    TempDir dir;
    for (size_t n = 0; n < navcache::kKeep + 3; ++n)
        ProgramRun r(dir.path(), 8 - 0.5f * static_cast<float>(n));
    EXPECT_EQ(files_in(dir.path()).size(), navcache::kKeep);
    ProgramRun newest(dir.path(), 8 - 0.5f * static_cast<float>(navcache::kKeep + 2));
    EXPECT_EQ(newest.nav.loads(), 1) << "the last one written is there";
}

}  // namespace
}  // namespace uw::testing
