#pragma once
// Where a recording's pictures go: numbered PNG files in a directory, or
// the raw frames piped into ffmpeg, which makes a video of them. Each one
// is checked when it is made, before the run, so that a place that cannot
// take the pictures stops the command before anything plays.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace record {

class Sink {
public:
    virtual ~Sink() = default;
    // One picture, rows of RGBA from the top; false with why.
    virtual bool put(const std::vector<uint8_t>& rgba, int width, int height, std::string& error) = 0;
    // Nothing more comes: false with why.
    virtual bool close(std::string& error) = 0;
    // What was made of `pictures` pictures, for the user.
    virtual std::string done(int pictures) const = 0;
};

// DIR/frame_000001.png, frame_000002.png, ... in a directory made when it
// is not there; refused when it is a file, cannot be written, or already
// holds a recording's frames (they would mix with this one's).
std::unique_ptr<Sink> frame_folder(const std::string& dir, std::string& error);
// A video of `fps` pictures a second at `file`, made by ffmpeg from the
// pictures as they come and put in place whole once it is closed; refused
// where ffmpeg is not installed.
std::unique_ptr<Sink> video(const std::string& file, int width, int height, double fps, std::string& error);

// A picture written whole as a PNG file (the 3D view's writer).
bool write_picture(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
                   std::string& error);

}  // namespace record
