#include "app/scenario/JUnit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace scenario {

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the UTF-8 sequence starting at `i`, 0 when the bytes there
// are not one (cut short, overlong, a surrogate, past U+10FFFF); its code
// point in `cp`.
size_t utf8_sequence(const std::string& s, size_t i, char32_t& cp) {
    const auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = at(i);
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    size_t n = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        cp = b & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((at(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (at(i + k) & 0x3F);
    }
    const char32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

bool xml_allows(char32_t cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
           (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000;
}

std::string seconds_text(double s) {
    char t[64];
    std::snprintf(t, sizeof t, "%.3f", s);
    return t;
}

std::string junit_case(const Outcome& o) {
    std::string out = "    <testcase classname=\"scenarios\" name=\"" + xml_text(o.file) + "\" time=\"" +
                      seconds_text(o.wall_seconds) + "\">\n";
    switch (o.kind) {
        case Outcome::Kind::Malformed:
            out += "      <error type=\"malformed script\" message=\"" + xml_text(o.error) + "\">" +
                   xml_text(o.error) + "\n</error>\n";
            break;
        case Outcome::Kind::NotRun:
            out += "      <skipped message=\"not run: another script is malformed\"/>\n";
            break;
        case Outcome::Kind::Ran: {
            const auto& r = o.result;
            // The engine's own clocks: what the scenario covered, not what it cost.
            out += "      <properties>\n";
            out += "        <property name=\"frames\" value=\"" + std::to_string(r.frames) + "\"/>\n";
            out += "        <property name=\"game_time\" value=\"" + seconds_text(r.game_seconds) + "\"/>\n";
            out += "        <property name=\"engine_real_time\" value=\"" + seconds_text(r.engine_seconds) +
                   "\"/>\n";
            out += "      </properties>\n";
            if (r.failed > 0) {
                std::string text;
                for (const auto& f : r.failures) text += f + "\n";
                out +=
                    "      <failure message=\"" +
                    xml_text(std::to_string(r.passed) + " passed, " + std::to_string(r.failed) + " failed") +
                    "\">" + xml_text(text) + "</failure>\n";
            }
            out += "      <system-out>" + xml_text(r.output) + "</system-out>\n";
            break;
        }
    }
    return out + "    </testcase>\n";
}

std::string report_of(const std::vector<Outcome>& outcomes) {
    int failures = 0, errors = 0, skipped = 0;
    double seconds = 0;
    for (const auto& o : outcomes) {
        failures += o.kind == Outcome::Kind::Ran && o.result.failed > 0 ? 1 : 0;
        errors += o.kind == Outcome::Kind::Malformed ? 1 : 0;
        skipped += o.kind == Outcome::Kind::NotRun ? 1 : 0;
        seconds += o.wall_seconds;
    }
    const std::string counts = "tests=\"" + std::to_string(outcomes.size()) + "\" failures=\"" +
                               std::to_string(failures) + "\" errors=\"" + std::to_string(errors) +
                               "\" skipped=\"" + std::to_string(skipped) + "\" time=\"" +
                               seconds_text(seconds) + "\"";
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<testsuites " + counts + ">\n";
    out += "  <testsuite name=\"scenarios\" " + counts + ">\n";
    for (const auto& o : outcomes) out += junit_case(o);
    out += "  </testsuite>\n</testsuites>\n";
    return out;
}

bool write_all(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string xml_text(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const size_t n = utf8_sequence(text, i, cp);
        if (n == 0 || !xml_allows(cp)) {
            out += kReplacement;
            i += n == 0 ? 1 : n;
            continue;
        }
        switch (cp) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out.append(text, i, n);
        }
        i += n;
    }
    return out;
}

std::string junit_target_error(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) return "cannot look at " + path + ": " + std::strerror(errno);
        // A new file: its folder must be there to make it in.
        const size_t slash = path.rfind('/');
        const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return path + " cannot be made: there is no folder " + dir;
        return {};
    }
    if (S_ISREG(st.st_mode)) return {};
    const char* what = S_ISLNK(st.st_mode)    ? "a symbolic link"
                       : S_ISDIR(st.st_mode)  ? "a directory"
                       : S_ISFIFO(st.st_mode) ? "a FIFO"
                       : S_ISSOCK(st.st_mode) ? "a socket"
                                              : "a device";
    return path + " is " + std::string(what) + ": the report is written only to a regular file or a new one";
}

std::string write_junit(const std::string& path, const std::vector<Outcome>& outcomes) {
    const std::string out = report_of(outcomes);
    // A name of its own beside the report, made anew: nothing already there
    // (a link planted under the name) is followed or overwritten.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return "cannot write " + path + ": " + std::strerror(errno);
    // As readable as any file the user makes.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    const bool written = write_all(fd, out);
    const int err = errno;
    if (::close(fd) != 0 || !written) {
        ::unlink(temp.c_str());
        return "cannot write " + path + ": " + std::strerror(written ? errno : err);
    }
    // Looked at again at the last moment: a link or a special file put
    // there during the run is refused too.
    if (std::string why = junit_target_error(path); !why.empty()) {
        ::unlink(temp.c_str());
        return why;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        ::unlink(temp.c_str());
        return "cannot write " + path + ": " + why;
    }
    return {};
}

}  // namespace scenario
