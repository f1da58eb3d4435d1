// What --record, --every and --size take, and what they refuse: every
// number bounded, every refusal saying what it wanted, before anything plays.

#include "app/record/RecordOptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/Files.h"
#include "support/Program.h"

namespace {

// The record options among `words`, as a command reads its line.
std::optional<record::Options> read(std::vector<std::string> words, std::string& error) {
    std::vector<char*> argv = {const_cast<char*>("underworld"), const_cast<char*>("autoplay")};
    for (std::string& w : words) argv.push_back(w.data());
    record::OptionReader reader;
    const int argc = static_cast<int>(argv.size());
    for (int i = 2; i < argc; ++i)
        if (reader.read(argc, argv.data(), i, error) != record::OptionReader::Word::Taken)
            return std::nullopt;
    return reader.finish(error);
}

TEST(RecordOptions, AreReadTogetherAndEachNumberIsBounded) {
    std::string error;
    const auto good = read({"--size", "320x180", "--record", "frames", "--every", "3"}, error);
    ASSERT_TRUE(good) << error;
    EXPECT_EQ(good->where, "frames");
    EXPECT_EQ(good->every, 3);
    EXPECT_EQ(good->width, 320);
    EXPECT_EQ(good->height, 180);
    EXPECT_FALSE(good->video());
    EXPECT_TRUE(read({"--record", "out/Mission.MP4"}, error)->video());
    const auto plain = read({"--record", "d"}, error);
    EXPECT_EQ(plain->every, 1);
    EXPECT_EQ(plain->width, 1280);
    EXPECT_EQ(plain->height, 720);

    const struct {
        std::vector<std::string> words;
        std::string says;
    } refused[] = {
        {{"--record"}, "--record needs a value"},
        {{"--record", "d", "--size", "0x0"},
         "--size needs a width and a height of 16 to 4096 pixels each (1280x720), got '0x0'"},
        {{"--record", "d", "--size", "99999x99999"},
         "--size needs a width and a height of 16 to 4096 pixels each (1280x720), got '99999x99999'"},
        {{"--record", "d", "--size", "1280"},
         "--size needs WIDTHxHEIGHT in pixels (1280x720), each 16 to 4096, got '1280'"},
        {{"--record", "d", "--size", "-64x64"}, "got '-64x64'"},
        {{"--record", "d", "--size", "64x64x64"}, "got '64x64x64'"},
        {{"--record", "d", "--every", "0"}, "--every needs a whole number from 1 to 100000, got '0'"},
        {{"--record", "d", "--every", "1e9"}, "--every needs a whole number from 1 to 100000, got '1e9'"},
        {{"--every", "5"}, "--every says how to record: it needs --record DIR|FILE.mp4"},
        {{"--size", "64x64"}, "--size says how to record: it needs --record DIR|FILE.mp4"},
    };
    for (const auto& r : refused) {
        error.clear();
        EXPECT_FALSE(read(r.words, error)) << r.says;
        EXPECT_NE(error.find(r.says), std::string::npos) << error;
    }
}

TEST(RecordOptions, ABadOneStopsTheCommandBeforeAnythingPlaysOrIsMade) {
    const uw::testing::TempDir dir;
    const std::string frames = dir.file("frames");
    for (const std::string& command :
         {std::string("autoplay --mission 1"), "replay " + dir.file("none.replay")})
        for (const char* bad : {"--size 0x0", "--size 99999x99999", "--every 0", "--every 5x"}) {
            const uw::testing::ProgramRun r =
                uw::testing::run_underworld(command + " --record '" + frames + "' " + bad);
            EXPECT_EQ(r.code, 2) << command << " " << bad << "\n" << r.err;
            EXPECT_NE(r.err.find(bad[2] == 's' ? "--size needs" : "--every needs"), std::string::npos)
                << r.err;
            EXPECT_EQ(r.out, "") << command << " " << bad;
            EXPECT_FALSE(std::filesystem::exists(frames)) << "nothing made: " << bad;
        }
}

}  // namespace
