#pragma once
// The diagnostic log: ordered plain lines, each stamped with its frame and
// game time, kept for tests and scenarios and written to standard error or
// a file.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace uw {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    uint64_t frame = 0;
    double time = 0;  // game time
    LogLevel level = LogLevel::Info;
    std::string text;
};

class Log {
public:
    Log() = default;
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void info(std::string text) { write(LogLevel::Info, std::move(text)); }
    void warning(std::string text) { write(LogLevel::Warning, std::move(text)); }
    void error(std::string text) { write(LogLevel::Error, std::move(text)); }
    void write(LogLevel level, std::string text);

    const std::vector<LogLine>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    size_t error_count() const { return errors_; }
    void clear();

    // Where lines go besides memory: nowhere (the default), standard error,
    // or a file. Returns false when the file cannot be opened.
    void echo_to_stderr(bool on) { echo_stderr_ = on; }
    bool echo_to_file(const std::string& path);
    // "[   12   0.200] text", errors with "error: " before the text.
    static std::string format(const LogLine& l);

    void set_clock(uint64_t frame, double time) {
        frame_ = frame;
        time_ = time;
    }

private:
    std::vector<LogLine> lines_;
    size_t errors_ = 0;
    uint64_t frame_ = 0;
    double time_ = 0;
    bool echo_stderr_ = false;
    std::FILE* file_ = nullptr;
};

}  // namespace uw
