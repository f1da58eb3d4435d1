#include "app/Script.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace scenario {

namespace {

// A carriage return counts as blank because std::getline removes just the '\n'; in a script with
// CRLF line ends the '\r' would otherwise stick to the last word of each line.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Writes a word back the way split_words reads it, escaping the two characters it accepts after a
// backslash: a"b becomes "a\"b".
std::string quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Rebuilds words `from` up to but not including `to`, with one blank between them however the line
// was spaced. Quoted words get their quotes back, so a message shows them as they must be typed,
// and `ad` can tell a quoted word from bare ones.
std::string join(const std::vector<Word>& w, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < w.size(); ++i) {
        if (!out.empty()) out += ' ';
        out += w[i].quoted ? quote(w[i].text) : w[i].text;
    }
    return out;
}

// Takes an optional '-' and digits, nothing else: "+5", "1.0" and "-" alone are refused. A figure
// beyond long long makes strtoll set errno, hence the reset before the call. On overflow `out` has
// been written all the same, so use it only after a true result.
bool parse_int(const std::string& s, long long& out) {
    if (s.empty()) return false;
    size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size()) return false;
    for (size_t j = i; j < s.size(); ++j)
        if (s[j] < '0' || s[j] > '9') return false;
    errno = 0;
    out = std::strtoll(s.c_str(), nullptr, 10);
    return errno == 0;
}

bool parse_double(const std::string& s, double& out) {
    if (s.empty()) return false;
    // Plain decimal numbers only: no hex, no "inf", no "nan".
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
            return false;
    // strtod stops at the first character it cannot use, so the end pointer must have reached the
    // end of the string: "1e" and "1-2" pass the character test above but fail here. "1e999" uses
    // the whole string yet overflows to infinity, which isfinite refuses.
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out);
}

// What went wrong on one line; the parser adds FILE:LINE.
struct Bad {
    // The text without file or line, since LineParser knows neither. parse_script catches it and
    // puts both in front.
    std::string what;
};

class LineParser {
public:
    // Keeps a reference to the words, not a copy, so the vector must outlive the parser and stay
    // unchanged meanwhile. parse_script meets this by using a temporary parser that is gone before
    // the next line refills the same vector.
    LineParser(const std::vector<Word>& w, std::string source) : w_(w), source_(std::move(source)) {}

    Step parse(bool started);

private:
    const Word& at(size_t i) const { return w_[i]; }
    bool has(size_t i) const { return i < w_.size(); }
    bool bare(size_t i, const char* text) const { return has(i) && !w_[i].quoted && w_[i].text == text; }
    void no_more(size_t i) const {
        if (has(i)) throw Bad{"unexpected '" + w_[i].text + "' after '" + join(w_, 0, i) + "'"};
    }
    double seconds(size_t i, const char* what, bool allow_zero = true) const {
        double d = 0;
        if (!has(i) || w_[i].quoted || !parse_double(w_[i].text, d) || d < 0 || (!allow_zero && d == 0))
            throw Bad{std::string(what) + " needs a number of seconds" + (allow_zero ? "" : " above 0") +
                      ", got " + got(i)};
        return d;
    }
    long long whole(size_t i, const char* what, long long lo = 0, long long hi = INT_MAX) const {
        long long n = 0;
        if (!has(i) || w_[i].quoted || !parse_int(w_[i].text, n) || n < lo || n > hi)
            throw Bad{std::string(what) + " needs a whole number" + (lo == 0 ? " of 0 or more" : "") +
                      ", got " + got(i)};
        return n;
    }
    std::string got(size_t i) const { return has(i) ? "'" + w_[i].text + "'" : "nothing"; }
    std::string name(size_t i, const char* what) const {
        if (!has(i) || w_[i].text.empty()) throw Bad{std::string(what)};
        return w_[i].text;
    }
    Literal value(size_t i, const char* what) const {
        if (!has(i)) throw Bad{std::string(what)};
        Literal l = parse_literal(w_[i]);
        if (!w_[i].quoted && w_[i].text.front() == '(' && l.kind != Literal::Kind::Vector)
            throw Bad{"bad vector '" + w_[i].text + "': write (x, y) or (x, y, z)"};
        return l;
    }
    Condition condition(size_t from, size_t to, const char* step) const;
    Step store_set(size_t i) const;

    const std::vector<Word>& w_;
    std::string source_;
};

const char* const kAdCalls[] = {"banner show",    "banner hide", "bigbanner left", "bigbanner right",
                                "bigbanner hide", "rewarded",    "init granted",   "init refused",
                                "storepage",      "mail"};

Condition LineParser::condition(size_t from, size_t to, const char* step) const {
    if (from >= to) throw Bad{std::string(step) + " needs a condition"};
    Condition c;
    c.source = join(w_, from, to);
    const Word& head = w_[from];
    const std::string k = head.quoted ? "" : head.text;
    auto require_end = [&](size_t i) {
        if (i < to) throw Bad{"unexpected '" + w_[i].text + "' after '" + join(w_, from, i) + "'"};
    };
    auto need = [&](size_t i, const char* what) {
        if (i >= to) throw Bad{what};
        return i;
    };
    if (k == "not") {
        c.kind = CondKind::Not;
        if (from + 1 >= to) throw Bad{"not needs a condition"};
        c.inner = std::make_unique<Condition>(condition(from + 1, to, "not"));
    } else if (k == "scene") {
        c.kind = CondKind::Scene;
        need(from + 1, "scene needs a build index");
        c.value.integer = whole(from + 1, "scene", INT_MIN, INT_MAX);
        require_end(from + 2);
    } else if (k == "timescale") {
        c.kind = CondKind::Timescale;
        double d = 0;
        if (from + 1 >= to || at(from + 1).quoted || !parse_double(at(from + 1).text, d))
            throw Bad{"timescale needs a number, got " + got(from + 1)};
        c.value.kind = Literal::Kind::Float;
        c.value.number = d;
        require_end(from + 2);
    } else if (k == "store") {
        if (from + 2 < to && bare(from + 2, "=") && from + 3 < to) {
            c.kind = CondKind::StoreEquals;
            c.subject = at(from + 1).text;
            c.value = value(from + 3, "");
            require_end(from + 4);
        } else if (from + 2 < to && bare(from + 2, "missing")) {
            c.kind = CondKind::StoreMissing;
            c.subject = at(from + 1).text;
            require_end(from + 3);
        } else {
            throw Bad{"store condition needs 'KEY = VALUE' or 'KEY missing'"};
        }
    } else if (k == "field" || k == "text") {
        c.kind = k == "field" ? CondKind::Field : CondKind::Text;
        if (!(from + 3 < to && bare(from + 2, "=")))
            throw Bad{k == "field" ? "field needs 'REF = VALUE'" : "text needs 'REF|PATH = \"...\"'"};
        c.subject = at(from + 1).text;
        c.value = value(from + 3, "");
        require_end(from + 4);
    } else if (k == "active" || k == "inactive") {
        c.kind = k == "active" ? CondKind::Active : CondKind::Inactive;
        const std::string what = k + " needs an object path or field reference";
        c.subject = name(need(from + 1, what.c_str()), what.c_str());
        require_end(from + 2);
    } else if (k == "log") {
        c.kind = CondKind::Log;
        c.subject = at(need(from + 1, "log needs a line")).text;
        require_end(from + 2);
    } else if (k == "analytics") {
        c.kind = CondKind::Analytics;
        c.subject = name(need(from + 1, "analytics needs an event name"), "analytics needs an event name");
        if (from + 2 < to) {
            if (!bare(from + 2, "count"))
                throw Bad{"unexpected '" + at(from + 2).text + "' after '" + join(w_, from, from + 2) + "'"};
            need(from + 3, "count needs a whole number of 0 or more, got nothing");
            c.count = whole(from + 3, "count");
            require_end(from + 4);
        }
    } else if (k == "link") {
        c.kind = CondKind::Link;
        c.subject = name(need(from + 1, "link needs a link"), "link needs a link");
        require_end(from + 2);
    } else if (k == "ad") {
        c.kind = CondKind::Ad;
        const std::string what = join(w_, from + 1, to);
        bool ok = false;
        for (const char* a : kAdCalls) ok = ok || what == a;
        long long n = 0;
        if (to - from == 3 && bare(from + 1, "interstitial") && parse_int(at(from + 2).text, n)) ok = true;
        if (to - from == 4 && bare(from + 1, "rewarded") && bare(from + 2, "load") &&
            parse_int(at(from + 3).text, n))
            ok = true;
        if (!ok)
            throw Bad{
                "ad needs one of: banner show, banner hide, bigbanner left, bigbanner right, bigbanner hide, "
                "interstitial N, rewarded, rewarded load N, init granted, init refused, storepage, mail; got "
                "'" +
                what + "'"};
        c.subject = what;
    } else {
        throw Bad{"unknown condition '" + head.text + "'"};
    }
    return c;
}

Step LineParser::store_set(size_t i) const {
    Step s;
    s.kind = StepKind::StoreSet;
    if (!bare(i, "set")) throw Bad{"store needs 'set int|float|text KEY VALUE'"};
    if (!has(i + 3)) throw Bad{"store set needs int, float or text, a key and a value"};
    const std::string kind = at(i + 1).text;
    s.name = at(i + 2).text;
    const Word& v = at(i + 3);
    if (kind == "int") {
        s.store_kind = StoreKind::Int;
        long long n = 0;
        if (v.quoted || !parse_int(v.text, n) || n < INT32_MIN || n > INT32_MAX)
            throw Bad{"store set int needs a 32-bit whole number, got '" + v.text + "'"};
        s.value.kind = Literal::Kind::Int;
        s.value.integer = n;
    } else if (kind == "float") {
        s.store_kind = StoreKind::Float;
        double d = 0;
        if (v.quoted || !parse_double(v.text, d))
            throw Bad{"store set float needs a number, got '" + v.text + "'"};
        s.value.kind = Literal::Kind::Float;
        s.value.number = d;
    } else if (kind == "text") {
        s.store_kind = StoreKind::Text;
        s.value.kind = Literal::Kind::Text;
        s.value.text = v.text;
    } else {
        throw Bad{"store set needs int, float or text, got '" + kind + "'"};
    }
    no_more(i + 4);
    return s;
}

bool is_setup(const std::string& k) {
    return k == "seed" || k == "frame-time" || k == "platform" || k == "load-time" || k == "ads";
}

Step LineParser::parse(bool started) {
    const Word& head = w_[0];
    const std::string k = head.quoted ? "\"" : head.text;
    if (is_setup(k) && started) throw Bad{"'" + k + "' must come before 'start'"};
    // `set` may come first: the game state the menus would have set
    // (GameManager.CurrentLevel) lives in no scene.
    const bool anytime = is_setup(k) || k == "store" || k == "start" || k == "mark" || k == "set";
    static const char* const running[] = {"wait", "frames", "until", "press", "release",
                                          "key",  "click",  "call",  "dump",  "expect"};
    bool known_running = false;
    for (const char* r : running) known_running = known_running || k == r;
    if (known_running && !started) throw Bad{"'" + k + "' needs a 'start' before it"};
    if (!anytime && !known_running) throw Bad{"unknown step '" + head.text + "'"};

    Step s;
    if (k == "seed") {
        s.kind = StepKind::Seed;
        s.value.kind = Literal::Kind::Int;
        s.value.integer = whole(1, "seed", 0, LLONG_MAX);  // exact: a double would round big seeds
        no_more(2);
    } else if (k == "frame-time") {
        s.kind = StepKind::FrameTime;
        s.number = seconds(1, "frame-time", false);
        no_more(2);
    } else if (k == "load-time") {
        s.kind = StepKind::LoadTime;
        s.number = seconds(1, "load-time");
        no_more(2);
    } else if (k == "platform") {
        s.kind = StepKind::Platform;
        s.name = name(1, "platform needs a name");
        no_more(2);
    } else if (k == "ads") {
        if (bare(1, "rewarded") && bare(2, "complete")) {
            s.kind = StepKind::AdsComplete;
            s.number = 1;
            if (has(3)) {
                if (!bare(3, "after"))
                    throw Bad{"unexpected '" + at(3).text + "' after 'ads rewarded complete'"};
                s.number = seconds(4, "after");
                no_more(5);
            }
        } else if (bare(1, "rewarded") && bare(2, "unavailable")) {
            s.kind = StepKind::AdsUnavailable;
            no_more(3);
        } else {
            throw Bad{"ads needs 'rewarded complete [after S]' or 'rewarded unavailable'"};
        }
    } else if (k == "store") {
        s = store_set(1);
    } else if (k == "start") {
        s.kind = StepKind::Start;
        s.number = static_cast<double>(whole(1, "start", 0, INT_MAX));
        no_more(2);
    } else if (k == "wait") {
        s.kind = StepKind::Wait;
        s.number = seconds(1, "wait");
        no_more(2);
    } else if (k == "frames") {
        s.kind = StepKind::Frames;
        s.number = static_cast<double>(whole(1, "frames"));
        no_more(2);
    } else if (k == "until") {
        s.kind = StepKind::Until;
        size_t end = w_.size();
        if (end >= 3 && bare(end - 2, "within")) {
            s.within = seconds(end - 1, "within");
            end -= 2;
        }
        s.cond = condition(1, end, "until");
    } else if (k == "press" || k == "release") {
        s.kind = k == "press" ? StepKind::Press : StepKind::Release;
        s.name = name(1, (k + " needs a button name").c_str());
        no_more(2);
    } else if (k == "key") {
        if (!(bare(1, "down") || bare(1, "up")) || !has(2)) throw Bad{"key needs 'down KEY' or 'up KEY'"};
        s.kind = bare(1, "down") ? StepKind::KeyDown : StepKind::KeyUp;
        s.name = at(2).text;
        no_more(3);
    } else if (k == "click") {
        s.kind = StepKind::Click;
        s.name = name(1, "click needs an object path");
        no_more(2);
    } else if (k == "call") {
        s.kind = StepKind::Call;
        if (!has(2)) throw Bad{"call needs TYPE OPERATION [ARG]"};
        s.name = at(1).text;
        s.name2 = at(2).text;
        if (has(3)) {
            s.has_value = true;
            s.value = value(3, "");
        }
        no_more(4);
    } else if (k == "set") {
        s.kind = StepKind::Set;
        if (!has(2)) throw Bad{"set needs REF VALUE"};
        s.name = at(1).text;
        if (s.name.find_first_of(".[") == std::string::npos || s.name.find_first_of(".[") == 0)
            throw Bad{"set needs a field reference TYPE.field, got '" + s.name + "'"};
        s.has_value = true;
        s.value = value(2, "");
        no_more(3);
    } else if (k == "mark") {
        s.kind = StepKind::Mark;
        no_more(1);
    } else if (k == "dump") {
        s.kind = StepKind::Dump;
        if (has(1)) s.name = at(1).text;
        no_more(2);
    } else if (k == "expect") {
        s.kind = StepKind::Expect;
        s.cond = condition(1, w_.size(), "expect");
    }
    s.source = source_;
    return s;
}

}  // namespace

// Never fails: whatever fits no other form becomes a Word, and callers that need a certain kind
// check it. `text` keeps the word as written in every case. The order of the tests decides the
// kind: 5 is an Int, 5.0 a Float, and 3000000000, which does not fit 32 bits, falls through to
// Float.
Literal parse_literal(const Word& w) {
    Literal l;
    l.text = w.text;
    if (w.quoted) {
        l.kind = Literal::Kind::Text;
        return l;
    }
    const std::string& t = w.text;
    long long n = 0;
    double d = 0;
    if (t == "none") {
        l.kind = Literal::Kind::None;
    } else if (t == "true" || t == "false") {
        l.kind = Literal::Kind::Bool;
        l.boolean = t == "true";
    } else if (parse_int(t, n) && n >= INT32_MIN && n <= INT32_MAX) {
        l.kind = Literal::Kind::Int;
        l.integer = n;
        // An Int fills `number` too, so code that wants a double can read it for either kind of
        // number.
        l.number = static_cast<double>(n);
    } else if (parse_double(t, d)) {
        l.kind = Literal::Kind::Float;
        l.number = d;
    } else if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
        std::string inner = t.substr(1, t.size() - 2);
        std::vector<std::string> parts;
        std::string cur;
        // The comma added at the end pushes out the last part: "1, 2" gives "1" and "2". An empty
        // part, as in (1,,2), stays in the list and fails as a number below.
        for (char c : inner + ",") {
            if (c == ',') {
                parts.push_back(cur);
                cur.clear();
            } else if (!is_blank(c)) {
                cur += c;
            }
        }
        bool ok = parts.size() == 2 || parts.size() == 3;
        // `ok` starts out true for just 2 or 3 parts, so the loop never runs with more parts than
        // are expected for `vec`, and it stops at the first bad one.
        for (size_t i = 0; ok && i < parts.size(); ++i) {
            ok = parse_double(parts[i], d);
            l.vec[i] = static_cast<float>(d);
        }
        // A failed vector becomes a Word with `dims` 0, though some of `vec` may have been
        // written. `value` and `goal` notice the kind and report the bad vector or point.
        l.kind = ok ? Literal::Kind::Vector : Literal::Kind::Word;
        l.dims = ok ? static_cast<int>(parts.size()) : 0;
    } else {
        l.kind = Literal::Kind::Word;
    }
    return l;
}

// Cuts a line into quoted words, bracketed groups and plain words, and drops a comment. On false,
// `error` says why, `out` may hold the words read so far and `*source` is untouched. `source` may
// be null.
bool split_words(const std::string& line, std::vector<Word>& out, std::string& error, std::string* source) {
    out.clear();
    size_t i = 0, last_end = 0, first = std::string::npos;
    while (i < line.size()) {
        const char c = line[i];
        if (is_blank(c)) {
            ++i;
            continue;
        }
        // Reached just where a word would begin, so '#' opens a comment there and is an ordinary
        // character inside a plain word: a#b is one word.
        if (c == '#') break;
        if (first == std::string::npos) first = i;
        Word w;
        if (c == '"') {
            w.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char d = line[i];
                if (d == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                if (d == '\\') {
                    // Covers a backslash at the very end of the line as well, where no next
                    // character exists; the message then shows the backslash alone.
                    if (i + 1 >= line.size() || (line[i + 1] != '"' && line[i + 1] != '\\')) {
                        error = "unknown escape '\\" +
                                (i + 1 < line.size() ? std::string(1, line[i + 1]) : "") +
                                "' in a quoted word (only \\\" and \\\\)";
                        return false;
                    }
                    w.text += line[i + 1];
                    i += 2;
                    continue;
                }
                w.text += d;
                ++i;
            }
            if (!closed) {
                error = "unterminated quote";
                return false;
            }
            // Refuses "a"b, which would otherwise silently become two words. A '#' may follow the
            // closing quote directly and starts a comment.
            if (i < line.size() && !is_blank(line[i]) && line[i] != '#') {
                error = "a quoted word must end at a blank, got '" + std::string(1, line[i]) + "' after it";
                return false;
            }
        } else if (c == '(') {
            // The group runs to the first ')', blanks and '#' included, so (1, 2, 3) is one word
            // and nested brackets are not matched. This holds where a word begins: an object named
            // Box (1) must be quoted as a whole, or it splits into Box and (1).
            const size_t close = line.find(')', i);
            if (close == std::string::npos) {
                error = "unclosed '('";
                return false;
            }
            w.text = line.substr(i, close - i + 1);
            i = close + 1;
        } else {
            // The first character is neither blank nor a quote, so at least one is taken and a
            // plain word is never empty. Code that calls front() on unquoted words depends on
            // that.
            while (i < line.size() && !is_blank(line[i])) {
                if (line[i] == '"') {
                    error = "a quote inside the word '" + w.text + "'; quote the whole word";
                    return false;
                }
                w.text += line[i++];
            }
        }
        last_end = i;
        out.push_back(std::move(w));
    }
    // The line from its first word to the end of its last, with leading blanks and any comment
    // gone but the spacing between words kept. A line without words gives an empty source.
    if (source) *source = first == std::string::npos ? "" : line.substr(first, last_end - first);
    return true;
}

bool parse_script(const std::string& file, const std::string& text, Script& out, std::string& error) {
    out.file = file;
    out.steps.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    int start_line = 0;
    std::vector<Word> words;
    while (std::getline(in, line)) {
        ++number;
        std::string source, what;
        if (!split_words(line, words, what, &source)) {
            error = file + ":" + std::to_string(number) + ": " + what;
            return false;
        }
        if (words.empty()) continue;
        try {
            const bool is_start = !words[0].quoted && words[0].text == "start";
            if (is_start && start_line)
                throw Bad{"a second 'start' (the first is on line " + std::to_string(start_line) + ")"};
            Step s = LineParser(words, source).parse(start_line != 0);
            s.line = number;
            if (is_start) start_line = number;
            out.steps.push_back(std::move(s));
        } catch (const Bad& b) {
            error = file + ":" + std::to_string(number) + ": " + b.what;
            return false;
        }
    }
    if (!start_line) {
        error = file + ":" + std::to_string(number == 0 ? 1 : number) +
                ": the script never starts (no 'start N' step)";
        return false;
    }
    return true;
}

bool load_script(const std::string& file, Script& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": cannot read the script";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse_script(file, text.str(), out, error);
}

}  // namespace scenario
