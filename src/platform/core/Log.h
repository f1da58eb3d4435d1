#pragma once
// The diagnostic log: ordered plain lines, each stamped with its frame and
// game time, kept for tests and scenarios and written to standard error or
// a file.
//
// A game played for hours logs without end (a gunman says where its target
// is every physics step), so the log keeps only the latest lines unless it
// is asked to keep every one (the scenario runner does, for the
// expectations of a whole script). Every line is numbered as it is
// written, so a reader that comes back later asks for the lines since the
// number it stopped at, whether or not older lines are still kept.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>

namespace uw {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    uint64_t frame = 0;
    double time = 0;  // game time
    LogLevel level = LogLevel::Info;
    std::string text;
    uint64_t seq = 0;  // its number among every line the log was given, from 0
};

// The kept lines from a number on, oldest first.
class LogLines {
public:
    using iterator = std::deque<LogLine>::const_iterator;
    LogLines(const iterator& b, const iterator& e, uint64_t missed) : begin_(b), end_(e), missed_(missed) {}
    iterator begin() const { return begin_; }
    iterator end() const { return end_; }
    size_t size() const { return static_cast<size_t>(end_ - begin_); }
    bool empty() const { return begin_ == end_; }
    // Lines from the number asked for on that were no longer kept: a reader
    // that fell that far behind says so rather than skip them unseen.
    uint64_t missed() const { return missed_; }

private:
    iterator begin_, end_;
    uint64_t missed_ = 0;
};

class Log {
public:
    // How many lines a log keeps unless told to keep them all: minutes of
    // a busy mission, far more than a test looks back on, and under a
    // megabyte in a session of hours.
    static constexpr size_t kRecentLines = 4096;

    Log() = default;
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void info(std::string text) { write(LogLevel::Info, std::move(text)); }
    void warning(std::string text) { write(LogLevel::Warning, std::move(text)); }
    void error(std::string text) { write(LogLevel::Error, std::move(text)); }
    void write(LogLevel level, std::string text);

    // The lines kept, oldest first: all of them, or the latest
    // `kRecentLines`.
    const std::deque<LogLine>& lines() const { return lines_; }
    // Every line written so far, kept or not: the number the next line
    // gets, a place to read on from later.
    uint64_t written() const { return next_; }
    // The kept lines numbered `seq` or later (a `written()` taken earlier).
    LogLines since(uint64_t seq) const;
    // Among the kept lines.
    bool contains(std::string_view text) const;
    // Errors written since the start or the last `clear()`, kept or not.
    size_t error_count() const { return errors_; }
    // Forgets the lines and the error count; the numbering goes on, so a
    // reader's place stays good.
    void clear();

    // From now on nothing is dropped.
    void keep_every_line() { keep_all_ = true; }
    bool keeps_every_line() const { return keep_all_; }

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
    std::deque<LogLine> lines_;
    uint64_t next_ = 0;  // the number of the next line
    size_t errors_ = 0;
    uint64_t frame_ = 0;
    double time_ = 0;
    bool keep_all_ = false;
    bool echo_stderr_ = false;
    std::FILE* file_ = nullptr;
};

}  // namespace uw
