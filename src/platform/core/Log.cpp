/*
 * Stamps each message with the current frame, time and next number, echoes it to the outputs that
 * are on, then appends it to a deque trimmed at the front. Since only the front is trimmed and
 * clear() leaves the counter alone, the kept lines' numbers follow from the counter and the
 * deque's size.
 */
#include "platform/core/Log.h"

#include <cstdio>

namespace uw {

Log::~Log() {
    if (file_) std::fclose(file_);
}

void Log::write(LogLevel level, std::string text) {
    LogLine line{frame_, time_, level, std::move(text), next_++};
    if (level == LogLevel::Error) ++errors_;
    if (echo_stderr_ || file_) {
        const std::string out = format(line) + "\n";
        if (echo_stderr_) std::fputs(out.c_str(), stderr);
        if (file_) std::fputs(out.c_str(), file_);
    }
    // Moved last, because the echo above still reads the text.
    lines_.push_back(std::move(line));
    if (!keep_all_ && lines_.size() > kRecentLines) lines_.pop_front();
}

LogLines Log::since(uint64_t seq) const {
    // The kept lines are numbered without a gap up to the last written.
    const uint64_t first = next_ - lines_.size();
    // With next_ at 5000 and 4096 lines kept, first is 904: since(900) starts at 904 and reports 4
    // missed.
    const uint64_t from = seq < first ? first : seq > next_ ? next_ : seq;
    const auto skip = static_cast<std::deque<LogLine>::difference_type>(from - first);
    return {lines_.begin() + skip, lines_.end(), seq < first ? first - seq : 0};
}

bool Log::contains(std::string_view text) const {
    for (const auto& l : lines_)
        if (l.text == text) return true;
    return false;
}

void Log::clear() {
    lines_.clear();
    errors_ = 0;
}

bool Log::echo_to_file(const std::string& path) {
    if (file_) std::fclose(file_);
    // Mode "w" empties an existing file; a failed open leaves file_ null, which turns the file
    // echo off.
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

std::string Log::format(const LogLine& l) {
    char head[64];
    std::snprintf(head, sizeof head, "[%6llu %9.3f] ", static_cast<unsigned long long>(l.frame), l.time);
    std::string out = head;
    if (l.level == LogLevel::Error) out += "error: ";
    if (l.level == LogLevel::Warning) out += "warning: ";
    out += l.text;
    return out;
}

}  // namespace uw
