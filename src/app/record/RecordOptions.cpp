#include "app/record/RecordOptions.h"

#include <string_view>

#include "app/cli/Numbers.h"

namespace record {

bool Options::video() const {
    constexpr std::string_view kEnding = ".mp4";
    if (where.size() <= kEnding.size()) return false;
    const std::string_view end = std::string_view(where).substr(where.size() - kEnding.size());
    for (size_t i = 0; i < kEnding.size(); ++i) {
        const char c = end[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kEnding[i]) return false;
    }
    return true;
}

bool read_size(const std::string& what, const std::string& text, int& width, int& height,
               std::string& error) {
    const size_t x = text.find_first_of("xX");
    const std::string bounds = std::to_string(kSmallestSide) + " to " + std::to_string(kLargestSide);
    if (x == std::string::npos) {
        error = what + " needs WIDTHxHEIGHT in pixels (1280x720), each " + bounds + ", got '" + text + "'";
        return false;
    }
    long long w = 0, h = 0;
    if (cli::read_whole(std::string_view(text).substr(0, x), kSmallestSide, kLargestSide, w) !=
            cli::Reading::Ok ||
        cli::read_whole(std::string_view(text).substr(x + 1), kSmallestSide, kLargestSide, h) !=
            cli::Reading::Ok) {
        error =
            what + " needs a width and a height of " + bounds + " pixels each (1280x720), got '" + text + "'";
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

OptionReader::Word OptionReader::read(int argc, char** argv, int& i, std::string& error) {
    const std::string_view a = argv[i];
    if (a != "--record" && a != "--every" && a != "--size") return Word::NotOurs;
    if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        error = std::string(a) + " needs a value";
        return Word::Bad;
    }
    const std::string v = argv[++i];
    if (a == "--record") {
        given_.where = v;
        record_ = true;
    } else if (a == "--every") {
        long long n = 0;
        error = cli::option_whole(a, v, 1, kMostEvery, n);
        if (!error.empty()) return Word::Bad;
        given_.every = static_cast<int>(n);
        every_ = true;
    } else if (!read_size(std::string(a), v, given_.width, given_.height, error)) {
        return Word::Bad;
    } else {
        size_ = true;
    }
    return Word::Taken;
}

std::optional<Options> OptionReader::finish(std::string& error) const {
    if (record_) return given_;
    if (every_ || size_)
        error = std::string(every_ ? "--every" : "--size") +
                " says how to record: it needs --record DIR|FILE.mp4";
    return std::nullopt;
}

}  // namespace record
