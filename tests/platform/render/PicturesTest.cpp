// Pictures out: PNG files written whole or not at all, and the off-screen
// context refusing sizes it cannot draw.

#include <filesystem>
#include <iterator>
#include <string>
#include <utility>

#include "platform/render/Image.h"
#include "platform/render/OffscreenContext.h"
#include "support/Files.h"
#include "support/Offscreen.h"

namespace {

namespace fs = std::filesystem;
using uw::render::Image;

Image checkerboard(int w, int h) {
    Image image{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h) * 4, 255)};
    for (size_t i = 0; i < image.rgba.size(); i += 8) image.rgba[i] = 0;
    return image;
}

TEST(Pictures, APngIsWrittenWholeOrNotAtAll) {
    const uw::testing::TempDir dir;
    const std::string path = dir.file("frame.png");
    std::string error;
    ASSERT_TRUE(uw::render::write_png(path, checkerboard(64, 32), error)) << error;
    const std::string first = uw::testing::read_file(path);
    EXPECT_EQ(first.substr(0, 8), "\x89PNG\r\n\x1a\n");
    ASSERT_TRUE(uw::render::write_png(path, checkerboard(8, 8), error)) << error;
    EXPECT_NE(uw::testing::read_file(path), first) << "replaced by the new picture";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
        << "no temporary file left beside it";

    const struct {
        std::string path;
        Image image;
        std::string says;
    } refused[] = {
        {dir.file("missing/frame.png"), checkerboard(4, 4), "missing/frame.png.tmp"},
        {path, Image{4, 4, std::vector<uint8_t>(10)}, "not a whole picture (4 x 4, 10 bytes)"},
        {path, Image{0, 4, {}}, "not a whole picture"},
    };
    const std::string kept = uw::testing::read_file(path);
    for (const auto& r : refused) {
        error.clear();
        EXPECT_FALSE(uw::render::write_png(r.path, r.image, error)) << r.path;
        EXPECT_NE(error.find(r.says), std::string::npos) << error;
    }
    EXPECT_EQ(uw::testing::read_file(path), kept) << "a refused picture leaves the one there as it was";
}

TEST(Pictures, TheOffscreenContextRefusesSizesItCannotDraw) {
    for (auto [w, h] : {std::pair{0, 10}, std::pair{10, -1}, std::pair{9000, 10}, std::pair{10, 8193}}) {
        std::string error;
        EXPECT_EQ(uw::render::OffscreenContext::open(w, h, error), nullptr);
        EXPECT_NE(error.find(std::to_string(w) + " x " + std::to_string(h)), std::string::npos) << error;
    }
}

}  // namespace
