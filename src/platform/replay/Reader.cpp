#include "platform/replay/Reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/store/DiskFiles.h"

namespace uw::replay {

namespace {

// The store says a few lines at most when it opens the saves.
constexpr size_t kMostStoreSaid = 64;

// What is wrong on a line; the reader adds PATH:LINE.
struct Bad {
    std::string what;
};

std::string shown(std::string_view w) {
    constexpr size_t kShown = 40;
    std::string out(w.substr(0, kShown));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) c = '?';
    return "'" + out + (w.size() > kShown ? "...'" : "'");
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The words of one line: bare words, quoted ones, and `;` between the
// inputs of a group.
class Words {
public:
    enum class Token { Word, Separator, End };

    Words(std::string_view line, size_t longest) : s_(line), longest_(longest) {}

    Token next(std::string& out) {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
        out.clear();
        if (i_ >= s_.size()) return Token::End;
        if (s_[i_] == ';') {
            ++i_;
            return Token::Separator;
        }
        if (s_[i_] == '"')
            quoted(out);
        else
            bare(out);
        return Token::Word;
    }
    // Whether a word comes next (not a `;`, not the end of the line).
    bool more_words() { return !at_end() && s_[i_] != ';'; }
    // Whether nothing but blanks is left.
    bool at_end() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
        return i_ >= s_.size();
    }
    // A word must come next.
    std::string word(const char* what) {
        std::string w;
        if (next(w) != Token::Word) throw Bad{std::string(what)};
        return w;
    }
    // Nothing but the end of the line, or a `;`, may come next.
    Token finish() {
        std::string w;
        const Token t = next(w);
        if (t == Token::Word) throw Bad{"unexpected " + shown(w)};
        return t;
    }

private:
    void add(std::string& out, char c) const {
        if (out.size() >= longest_) throw Bad{"a word longer than " + std::to_string(longest_) + " bytes"};
        out += c;
    }
    void bare(std::string& out) {
        while (i_ < s_.size() && s_[i_] != ' ' && s_[i_] != '\t' && s_[i_] != ';') {
            if (s_[i_] == '"') throw Bad{"a quote inside a word; quote the whole word"};
            add(out, s_[i_++]);
        }
    }
    void quoted(std::string& out) {
        ++i_;
        while (i_ < s_.size() && s_[i_] != '"') {
            char c = s_[i_++];
            if (c == '\\') {
                if (i_ >= s_.size()) break;
                c = escaped();
            }
            add(out, c);
        }
        if (i_ >= s_.size()) throw Bad{"unterminated quote"};
        ++i_;
        if (i_ < s_.size() && s_[i_] != ' ' && s_[i_] != '\t' && s_[i_] != ';')
            throw Bad{"a quoted word must end at a blank or ';'"};
    }
    char escaped() {
        const char e = s_[i_++];
        switch (e) {
            case '"':
            case '\\':
                return e;
            case 'n':
                return '\n';
            case 'r':
                return '\r';
            case 't':
                return '\t';
            case 'x': {
                const int hi = i_ < s_.size() ? hex_digit(s_[i_]) : -1;
                const int lo = i_ + 1 < s_.size() ? hex_digit(s_[i_ + 1]) : -1;
                if (hi < 0 || lo < 0) throw Bad{"\\x needs two hex digits"};
                i_ += 2;
                return static_cast<char>(hi * 16 + lo);
            }
            default:
                throw Bad{"unknown escape '\\" + std::string(1, e) + "'"};
        }
    }

    std::string_view s_;
    size_t longest_;
    size_t i_ = 0;
};

uint64_t whole(const std::string& w, const char* what, uint64_t least, uint64_t most) {
    uint64_t v = 0;
    const char* end = w.data() + w.size();
    const auto r = std::from_chars(w.data(), end, v);
    if (w.empty() || r.ec != std::errc() || r.ptr != end || v < least || v > most)
        throw Bad{std::string(what) + " needs a whole number from " + std::to_string(least) + " to " +
                  std::to_string(most) + ", got " + shown(w)};
    return v;
}

double real(const std::string& w, const char* what, double least, double most) {
    double v = 0;
    const char* end = w.data() + w.size();
    const auto r = std::from_chars(w.data(), end, v);
    if (w.empty() || r.ec != std::errc() || r.ptr != end || !std::isfinite(v) || v < least || v > most)
        throw Bad{std::string(what) + " needs a number from " + number(least) + " to " + number(most) +
                  ", got " + shown(w)};
    return v;
}

std::string required_name(Words& words, const char* what) {
    std::string n = words.word(what);
    if (n.empty()) throw Bad{std::string(what)};
    return n;
}

Event event(Words& words) {
    std::string head;
    if (words.next(head) != Words::Token::Word) throw Bad{"an input is missing between two ';'"};
    Event e;
    if (head == "press" || head == "release") {
        e.kind = head == "press" ? Event::Kind::Press : Event::Kind::Release;
        e.name = required_name(words, "press and release need a button");
    } else if (head == "key") {
        const std::string dir = words.word("key needs 'down KEY' or 'up KEY'");
        if (dir != "down" && dir != "up") throw Bad{"key needs 'down KEY' or 'up KEY', got " + shown(dir)};
        e.kind = dir == "down" ? Event::Kind::KeyDown : Event::Kind::KeyUp;
        e.name = required_name(words, "key needs 'down KEY' or 'up KEY'");
    } else if (head == "axis") {
        e.kind = Event::Kind::Axis;
        e.name = required_name(words, "axis needs a name and a value from -1 to 1");
        // The stick held a float, written as the shortest text that reads
        // back as that float: read as a float, it is that float again.
        const std::string w = words.word("axis needs a value from -1 to 1");
        float v = 0;
        const auto r = std::from_chars(w.data(), w.data() + w.size(), v);
        if (w.empty() || r.ec != std::errc() || r.ptr != w.data() + w.size() || !(v >= -1 && v <= 1))
            throw Bad{"axis needs a value from -1 to 1, got " + shown(w)};
        e.value = static_cast<double>(v);
    } else if (head == "click") {
        e.kind = Event::Kind::Click;
        e.name = required_name(words, "click needs an object's path");
        if (words.more_words())
            e.namesake = static_cast<int>(whole(words.word(""), "click's namesake", 2, limits::kMaxNamesake));
    } else if (head == "frame-time") {
        e.kind = Event::Kind::FrameTime;
        e.value = real(words.word("frame-time needs seconds"), "frame-time", limits::kMinFrameTime,
                       limits::kMaxFrameTime);
    } else {
        throw Bad{"unknown input " + shown(head)};
    }
    return e;
}

void check_length(std::string_view line) {
    if (line.size() > limits::kMaxLineBytes)
        throw Bad{"a line of frames is at most " + std::to_string(limits::kMaxLineBytes) +
                  " bytes; this one has " + std::to_string(line.size())};
}

End end_line(Words& words, uint64_t played) {
    End e;
    const char* form = "end needs 'frames N log LINES DIGEST outcome TEXT' (or 'log unchecked')";
    if (words.word(form) != "frames") throw Bad{form};
    e.frames = whole(words.word(form), "end frames", 0, limits::kMaxFrames);
    if (words.word(form) != "log") throw Bad{form};
    const std::string lines = words.word(form);
    if (lines != "unchecked") {
        e.log_checked = true;
        e.log_lines = whole(lines, "end log", 0, std::numeric_limits<uint64_t>::max());
        const std::string d = words.word(form);
        const char* dend = d.data() + d.size();
        const auto r = std::from_chars(d.data(), dend, e.log_digest, 16);
        if (d.size() != 16 || r.ec != std::errc() || r.ptr != dend)
            throw Bad{"the log's digest is sixteen hex digits, got " + shown(d)};
    }
    if (words.word(form) != "outcome") throw Bad{form};
    e.outcome = words.word(form);
    if (words.finish() != Words::Token::End) throw Bad{"unexpected ';' after the end"};
    if (e.frames != played)
        throw Bad{"the end line says " + std::to_string(e.frames) + " frames, the lines before it hold " +
                  std::to_string(played)};
    return e;
}

}  // namespace

bool Reader::open(const std::string& path, std::string_view version, std::string& error) {
    // Never blocks on a FIFO, never reads without end from a device.
    int err = 0;
    const char* kind = nullptr;
    const int fd = disk_files::open_regular(path, O_RDONLY, err, &kind);
    if (fd < 0) {
        error = path + (kind ? std::string(": not a replay but ") + kind
                             : ": cannot read the replay: " + disk_files::errno_text(err));
        return false;
    }
    struct stat st {};
    std::string text;
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && static_cast<uint64_t>(st.st_size) > limits::kMaxFileBytes) {
        error = path + ": a replay is at most " + std::to_string(limits::kMaxFileBytes >> 20) +
                " MiB; this file has " + std::to_string(st.st_size) + " bytes";
        ok = false;
    }
    char buf[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = path + ": cannot read the replay: " + disk_files::errno_text(errno);
            ok = false;
        } else if (n == 0) {
            break;
        } else if (text.size() + static_cast<size_t>(n) > limits::kMaxFileBytes) {
            error = path + ": a replay is at most " + std::to_string(limits::kMaxFileBytes >> 20) +
                    " MiB; this one grew past that while it was read";
            ok = false;
        } else {
            text.append(buf, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    return ok && read(path, std::move(text), version, error);
}

bool Reader::next_line(Line& out) {
    if (at_ >= text_.size()) return false;
    const std::string_view rest = std::string_view(text_).substr(at_);
    const size_t nl = rest.find('\n');
    const bool whole = nl != std::string_view::npos;
    out = {rest.substr(0, whole ? nl : rest.size()), ++line_, whole};
    at_ += out.text.size() + (whole ? 1 : 0);
    return true;
}

bool Reader::read(std::string name, std::string text, std::string_view version, std::string& error) {
    name_ = std::move(name);
    text_ = std::move(text);
    header_ = {};
    end_.reset();
    cut_ = false;
    at_ = 0;
    line_ = 0;
    if (text_.size() > limits::kMaxFileBytes) {
        error = name_ + ": a replay is at most " + std::to_string(limits::kMaxFileBytes >> 20) + " MiB";
        return false;
    }
    if (!read_header(version, error)) return false;
    body_ = at_;
    body_line_ = line_;
    rewind();
    return true;
}

bool Reader::read_header(std::string_view version, std::string& error) {
    const std::string magic = std::string(kMagic) + " " + std::to_string(kFormat);
    Line l;
    if (!next_line(l) || !l.whole) {
        error = name_ + ":1: not a replay: it is cut short before its first line ends";
        return false;
    }
    if (l.text != magic) {
        const bool ours = l.text.substr(0, kMagic.size() + 1) == std::string(kMagic) + " ";
        error = where(1) + (ours ? "a replay of format " + shown(l.text.substr(kMagic.size() + 1)) +
                                       ", which this underworld cannot read (it reads format " +
                                       std::to_string(kFormat) + ")"
                                 : "not a replay: it should begin with \"" + magic + "\"");
        return false;
    }
    bool have_version = false, have_seed = false, have_frame_time = false, have_load_time = false,
         have_start = false;
    size_t settings_bytes = 0;
    auto once = [](bool& have, const std::string& key) {
        if (have) throw Bad{"a second '" + key + "' line"};
        have = true;
    };
    for (;;) {
        if (!next_line(l) || !l.whole) {
            error = where(line_) + "the replay ends before its frames begin: the file was cut short";
            return false;
        }
        try {
            if (l.text.empty() || l.text[0] == '#') continue;
            Words words(l.text, limits::kMaxSettingsBytes);
            const std::string key = words.word("an empty line");
            if (key == "frames") {
                words.finish();
                const char* missing = !have_version      ? "version"
                                      : !have_seed       ? "seed"
                                      : !have_frame_time ? "frame-time"
                                      : !have_load_time  ? "load-time"
                                      : !have_start      ? "start"
                                                         : nullptr;
                if (missing) throw Bad{"the replay's start has no '" + std::string(missing) + "' line"};
                return true;
            }
            if (key == "version") {
                once(have_version, key);
                header_.version = words.word("version needs the program's version");
                if (header_.version != version)
                    throw Bad{"a replay of underworld " + shown(header_.version) + "; this is underworld " +
                              std::string(version) + ", which plays only its own"};
            } else if (key == "seed") {
                once(have_seed, key);
                header_.seed =
                    whole(words.word("seed needs a number"), "seed", 0, std::numeric_limits<uint64_t>::max());
            } else if (key == "frame-time") {
                once(have_frame_time, key);
                header_.frame_time = real(words.word("frame-time needs seconds"), "frame-time",
                                          limits::kMinFrameTime, limits::kMaxFrameTime);
            } else if (key == "load-time") {
                once(have_load_time, key);
                header_.load_time =
                    real(words.word("load-time needs seconds"), "load-time", 0, limits::kMaxSeconds);
            } else if (key == "platform") {
                if (header_.platform) throw Bad{"a second 'platform' line"};
                header_.platform = required_name(words, "platform needs a name");
            } else if (key == "ads") {
                if (header_.ads) throw Bad{"a second 'ads' line"};
                const std::string what = "ads needs 'rewarded complete after S' or 'rewarded unavailable'";
                if (words.word(what.c_str()) != "rewarded") throw Bad{what};
                const std::string how = words.word(what.c_str());
                Ads ads;
                if (how == "unavailable") {
                    ads.rewarded_complete = false;
                } else if (how == "complete" && words.word(what.c_str()) == "after") {
                    ads.rewarded_after =
                        real(words.word(what.c_str()), "ads rewarded complete after", 0, limits::kMaxSeconds);
                } else {
                    throw Bad{what};
                }
                header_.ads = ads;
            } else if (key == "start") {
                once(have_start, key);
                header_.start_scene = static_cast<int>(whole(words.word("start needs a scene's build index"),
                                                             "start", 0, std::numeric_limits<int>::max()));
            } else if (key == "store") {
                const std::string kind = words.word("store needs int, float or text, a key and a value");
                const std::string k = words.word("store needs a key and a value");
                const std::string v = words.word("store needs a value");
                if (header_.settings.count(k)) throw Bad{"a second value for the setting " + shown(k)};
                settings_bytes += k.size() + v.size();
                if (settings_bytes > limits::kMaxSettingsBytes)
                    throw Bad{"the settings take more than " +
                              std::to_string(limits::kMaxSettingsBytes >> 20) +
                              " MiB, more than a save may hold"};
                if (kind == "int") {
                    const auto n = static_cast<int64_t>(
                        whole(v.substr(v.starts_with('-') ? 1 : 0), "store int", 0, uint64_t{1} << 31));
                    const int64_t s = v.starts_with('-') ? -n : n;
                    if (s > std::numeric_limits<int32_t>::max())
                        throw Bad{"store int needs a 32-bit whole number, got " + shown(v)};
                    header_.settings[k] = static_cast<int32_t>(s);
                } else if (kind == "float") {
                    uint32_t bits = 0;
                    const char* end = v.data() + v.size();
                    const auto r = v.size() == 10 && v.starts_with("0x")
                                       ? std::from_chars(v.data() + 2, end, bits, 16)
                                       : std::from_chars_result{v.data(), std::errc::invalid_argument};
                    if (r.ec != std::errc() || r.ptr != end)
                        throw Bad{"store float needs its bits as 0x and eight hex digits, got " + shown(v)};
                    header_.settings[k] = std::bit_cast<float>(bits);
                } else if (kind == "text") {
                    header_.settings[k] = v;
                } else {
                    throw Bad{"store needs int, float or text, got " + shown(kind)};
                }
            } else if (key == "store-said") {
                const std::string level = words.word("store-said needs info, warning or error and a text");
                const std::string text = words.word("store-said needs a text");
                settings_bytes += text.size();
                if (settings_bytes > limits::kMaxSettingsBytes || header_.store_said.size() >= kMostStoreSaid)
                    throw Bad{"more said by the store than a replay holds"};
                LogLevel l = LogLevel::Info;
                if (level == "warning")
                    l = LogLevel::Warning;
                else if (level == "error")
                    l = LogLevel::Error;
                else if (level != "info")
                    throw Bad{"store-said needs info, warning or error, got " + shown(level)};
                header_.store_said.emplace_back(l, text);
            } else {
                throw Bad{"unknown line " + shown(key) + " in the replay's start"};
            }
            words.finish();
        } catch (const Bad& b) {
            error = where(l.number) + b.what;
            return false;
        }
    }
}

void Reader::rewind() {
    at_ = body_;
    line_ = body_line_;
    played_ = 0;
    ended_ = false;
}

bool Reader::next(Frames& out, std::string& error) {
    out.events.clear();
    out.frames = 0;
    Line l;
    if (!next_line(l)) return false;
    try {
        if (ended_) throw Bad{"a line after the end line"};
        if (!l.whole) {
            cut_ = true;
            return false;
        }
        check_length(l.text);
        Words words(l.text, limits::kMaxNameBytes);
        const std::string first = words.word("an empty line among the frames");
        if (first == "end") {
            end_ = end_line(words, played_);
            ended_ = true;
            return next(out, error);  // nothing may follow
        }
        out.line = l.number;
        out.frames = whole(first, "a line of frames", 1, limits::kMaxFrames);
        if (played_ + out.frames > limits::kMaxFrames)
            throw Bad{"the replay runs more than " + std::to_string(limits::kMaxFrames) +
                      " frames (two days at 60 frames a second) by here"};
        Words more("", 0);
        Words* on = &words;
        while (!on->at_end()) {
            if (out.events.size() >= limits::kMaxFrameEvents)
                throw Bad{"more than " + std::to_string(limits::kMaxFrameEvents) +
                          " inputs before one frame"};
            out.events.push_back(event(*on));
            if (on->finish() == Words::Token::End) break;
            if (!on->at_end()) continue;
            // A `;` at the end of the line: the group goes on over the next.
            if (!next_line(l) || !l.whole) {
                cut_ = true;
                out.events.clear();
                return false;
            }
            check_length(l.text);
            more = Words(l.text, limits::kMaxNameBytes);
            on = &more;
            if (on->at_end()) throw Bad{"an input is missing after the ';' that ends the line before"};
        }
        played_ += out.frames;
        return true;
    } catch (const Bad& b) {
        error = where(l.number) + b.what;
        return false;
    }
}

bool Reader::check(std::string& error) {
    rewind();
    cut_ = false;
    end_.reset();
    Frames f;
    while (next(f, error)) {
    }
    if (!error.empty()) return false;
    frames_ = played_;
    rewind();
    return true;
}

}  // namespace uw::replay
