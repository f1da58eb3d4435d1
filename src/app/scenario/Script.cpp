#include "app/scenario/Script.h"

#include <sys/stat.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>

#include "app/cli/Numbers.h"
#include "app/record/RecordOptions.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/services/Application.h"

namespace scenario {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string join(const std::vector<Word>& w, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < w.size(); ++i) {
        if (!out.empty()) out += ' ';
        out += w[i].quoted ? quote(w[i].text) : w[i].text;
    }
    return out;
}

bool parse_int(const std::string& s, long long& out) {
    return cli::read_whole(s, LLONG_MIN, LLONG_MAX, out) == cli::Reading::Ok;
}

bool parse_double(const std::string& s, double& out) {
    return cli::read_decimal(s, -DBL_MAX, DBL_MAX, out) == cli::Reading::Ok;
}

// A limit as the messages state it.
std::string seconds_limit(double s) {
    std::string out = uw::format_float(static_cast<float>(s)) + " s";
    return s == limits::kMaxSeconds ? out + " (a day)" : out;
}

// What went wrong on one line; the parser adds FILE:LINE.
struct Bad {
    std::string what;
};

// The names something in the game or the engine reads, so that a script
// naming anything else is told at once instead of pressing a button
// nobody looks at. Buttons: the fire button, the driving controls (the
// car's and the motorbike's defaults), and the hand-over's enter and exit
// buttons of cars ("Enter", "Exit") and motorbikes ("BEnter", "BExit"),
// and the character's weapon change and reload.
constexpr std::string_view kButtons[] = {
    uw::Input::kFire,  "Throttle", "Brake",  "SteerLeft", "SteerRight",           "Handbrake",
    "Enter",           "Exit",     "BEnter", "BExit",     uw::Input::kNextWeapon, uw::Input::kPreviousWeapon,
    uw::Input::kReload};
constexpr std::string_view kKeys[] = {uw::Input::kBackKey};
constexpr std::string_view kAxes[] = {uw::Input::kHorizontal, uw::Input::kVertical};

template <size_t N>
void known(const std::string& kind, const std::string& name, const std::string_view (&names)[N]) {
    std::string list;
    for (std::string_view n : names) {
        if (n == name) return;
        list += (list.empty() ? "" : ", ") + std::string(n);
    }
    throw Bad{"unknown " + kind + " '" + name + "': the known " + (N == 1 ? "one is " : "ones are ") + list};
}

class LineParser;

// When a step may come: only before `start` (the engine's set-up), only
// after it (the game must be running), or either.
enum class When { SetUp, Anytime, Running };

struct StepForm {
    std::string_view head;
    When when;
    void (LineParser::*parse)(Step&) const;
};

// A condition's words run from its head word `from` up to `to`.
struct ConditionForm {
    std::string_view head;
    void (LineParser::*parse)(Condition&, size_t from, size_t to) const;
};

// One line, already split into words. A step or a condition is one row of
// the tables in `parse` and `condition`, with a member that reads the rest
// of its words; a new form is a new row.
class LineParser {
public:
    LineParser(const std::vector<Word>& w, std::string source) : w_(w), source_(std::move(source)) {}

    Step parse(bool started) const;

private:
    // ---- words
    const Word& at(size_t i) const { return w_[i]; }
    bool has(size_t i) const { return i < w_.size(); }
    bool bare(size_t i, const char* text) const { return has(i) && !w_[i].quoted && w_[i].text == text; }
    std::string got(size_t i) const { return has(i) ? "'" + w_[i].text + "'" : "nothing"; }
    // Nothing may follow word `i - 1` of the line.
    void no_more(size_t i) const { ends(0, i, w_.size()); }
    // Nothing may follow word `i - 1` of the words from `from` to `to`.
    void ends(size_t from, size_t i, size_t to) const {
        if (i < to) throw Bad{"unexpected '" + w_[i].text + "' after '" + join(w_, from, i) + "'"};
    }
    size_t need(size_t i, size_t to, const std::string& what) const {
        if (i >= to) throw Bad{what};
        return i;
    }
    std::string name(size_t i, const std::string& what) const {
        if (!has(i) || w_[i].text.empty()) throw Bad{what};
        return w_[i].text;
    }

    // ---- numbers
    double seconds(size_t i, const char* what, double lo = 0, double hi = limits::kMaxSeconds) const {
        double d = 0;
        if (!has(i) || w_[i].quoted || !parse_double(w_[i].text, d) || d < 0)
            throw Bad{std::string(what) + " needs a number of seconds, got " + got(i)};
        if (d > hi)
            throw Bad{std::string(what) + " " + w_[i].text + " is too long: at most " + seconds_limit(hi)};
        if (d < lo)
            throw Bad{std::string(what) + " " + w_[i].text + " is too short: at least " + seconds_limit(lo)};
        return d;
    }
    long long whole(size_t i, const char* what, long long lo = 0, long long hi = INT_MAX) const {
        long long n = 0;
        if (!has(i) || w_[i].quoted || !parse_int(w_[i].text, n) || n < lo || n > hi)
            throw Bad{std::string(what) + " needs a whole number" + (lo == 0 ? " of 0 or more" : "") +
                      ", got " + got(i)};
        return n;
    }
    // A stick's or an axis's reading, -1 to 1.
    double unit(size_t i, const std::string& what) const {
        double d = 0;
        if (!has(i) || w_[i].quoted || !parse_double(w_[i].text, d) || d < -1 || d > 1)
            throw Bad{what + " needs a number from -1 to 1, got " + got(i)};
        return d;
    }
    Literal value(size_t i, const char* what) const {
        if (!has(i)) throw Bad{std::string(what)};
        Literal l = parse_literal(w_[i]);
        if (!w_[i].quoted && w_[i].text.front() == '(' && l.kind != Literal::Kind::Vector)
            throw Bad{"bad vector '" + w_[i].text + "': write (x, y) or (x, y, z)"};
        return l;
    }
    // An optional `count N` ending the words from `first` to `to`; returns
    // where the words before it end.
    size_t count_suffix(Condition& c, size_t first, size_t to) const;

    // ---- steps
    void seed(Step& s) const;
    void frame_time(Step& s) const;
    void platform(Step& s) const;
    void load_time(Step& s) const;
    void ads(Step& s) const;
    void store_set(Step& s) const;
    void start(Step& s) const;
    void wait(Step& s) const;
    void frames(Step& s) const;
    void until(Step& s) const;
    void press(Step& s) const;
    void hold(Step& s) const;
    void tap(Step& s) const;
    void axis(Step& s) const;
    void move(Step& s) const;
    void aim(Step& s) const;
    void key(Step& s) const;
    void click(Step& s) const;
    void call(Step& s) const;
    void set(Step& s) const;
    void mark(Step& s) const;
    void dump(Step& s) const;
    void snapshot(Step& s) const;
    void expect(Step& s) const;
    void restart(Step& s) const;
    // ---- the player's skills
    void walk(Step& s) const;
    void shoot(Step& s) const;
    void get(Step& s) const;
    void next(Step& s) const;
    // The object a skill is about, word `i`: a path, never the `within`
    // that would follow it.
    std::string path(size_t i, const std::string& what) const {
        if (!has(i) || w_[i].text.empty() || bare(i, "within")) throw Bad{what};
        return w_[i].text;
    }
    // The object or the point on the ground (x, z) a skill goes to, word `i`.
    void goal(Step& s, size_t i, const std::string& what) const;
    // The optional `within S` from word `i`, else `fallback`.
    void bound(Step& s, size_t i, double fallback) const;

    // ---- conditions
    Condition condition(size_t from, size_t to, const char* step) const;
    void scene(Condition& c, size_t from, size_t to) const;
    void timescale(Condition& c, size_t from, size_t to) const;
    void store(Condition& c, size_t from, size_t to) const;
    void field(Condition& c, size_t from, size_t to) const;
    void active(Condition& c, size_t from, size_t to) const;
    void log(Condition& c, size_t from, size_t to) const;
    void analytics(Condition& c, size_t from, size_t to) const;
    void link(Condition& c, size_t from, size_t to) const;
    void ad(Condition& c, size_t from, size_t to) const;
    void quit(Condition& c, size_t from, size_t to) const;
    void framerate(Condition& c, size_t from, size_t to) const;
    void sound(Condition& c, size_t from, size_t to) const;
    void cursor(Condition& c, size_t from, size_t to) const;
    void maincamera(Condition& c, size_t from, size_t to) const;
    void near(Condition& c, size_t from, size_t to) const;
    void count(Condition& c, size_t from, size_t to) const;
    void gone(Condition& c, size_t from, size_t to) const;

    const std::vector<Word>& w_;
    std::string source_;
};

// ---------------------------------------------------------------- steps

Step LineParser::parse(bool started) const {
    // `store set` and `set` may come first: the saves and the game state
    // the menus would have set (GameManager.CurrentLevel) live in no scene.
    static constexpr StepForm kSteps[] = {
        {"seed", When::SetUp, &LineParser::seed},
        {"frame-time", When::SetUp, &LineParser::frame_time},
        {"platform", When::SetUp, &LineParser::platform},
        {"load-time", When::SetUp, &LineParser::load_time},
        {"ads", When::SetUp, &LineParser::ads},
        {"store", When::Anytime, &LineParser::store_set},
        {"start", When::Anytime, &LineParser::start},
        {"mark", When::Anytime, &LineParser::mark},
        {"set", When::Anytime, &LineParser::set},
        {"wait", When::Running, &LineParser::wait},
        {"frames", When::Running, &LineParser::frames},
        {"until", When::Running, &LineParser::until},
        {"press", When::Running, &LineParser::press},
        {"release", When::Running, &LineParser::press},
        {"hold", When::Running, &LineParser::hold},
        {"tap", When::Running, &LineParser::tap},
        {"axis", When::Running, &LineParser::axis},
        {"move", When::Running, &LineParser::move},
        {"aim", When::Running, &LineParser::aim},
        {"key", When::Running, &LineParser::key},
        {"click", When::Running, &LineParser::click},
        {"call", When::Running, &LineParser::call},
        {"dump", When::Running, &LineParser::dump},
        {"snapshot", When::Running, &LineParser::snapshot},
        {"expect", When::Running, &LineParser::expect},
        {"restart", When::Running, &LineParser::restart},
        {"walk", When::Running, &LineParser::walk},
        {"drive", When::Running, &LineParser::walk},
        {"shoot", When::Running, &LineParser::shoot},
        {"clear", When::Running, &LineParser::shoot},
        {"get", When::Running, &LineParser::get},
        {"next", When::Running, &LineParser::next},
    };
    const Word& head = w_[0];
    const StepForm* form = nullptr;
    for (const StepForm& f : kSteps)
        if (!head.quoted && head.text == f.head) form = &f;
    if (!form) throw Bad{"unknown step '" + head.text + "'"};
    if (form->when == When::SetUp && started) throw Bad{"'" + head.text + "' must come before 'start'"};
    if (form->when == When::Running && !started) throw Bad{"'" + head.text + "' needs a 'start' before it"};
    Step s;
    (this->*form->parse)(s);
    s.source = source_;
    return s;
}

void LineParser::seed(Step& s) const {
    s.kind = StepKind::Seed;
    s.value.kind = Literal::Kind::Int;
    s.value.integer = whole(1, "seed", 0, LLONG_MAX);  // exact: a double would round big seeds
    no_more(2);
}

void LineParser::frame_time(Step& s) const {
    s.kind = StepKind::FrameTime;
    s.number = seconds(1, "frame-time", limits::kMinFrameTime, limits::kMaxFrameTime);
    no_more(2);
}

void LineParser::platform(Step& s) const {
    s.kind = StepKind::Platform;
    s.name = name(1, "platform needs a name");
    known("platform", s.name, uw::Application::kPlatforms);
    no_more(2);
}

void LineParser::load_time(Step& s) const {
    s.kind = StepKind::LoadTime;
    s.number = seconds(1, "load-time");
    no_more(2);
}

void LineParser::ads(Step& s) const {
    if (bare(1, "rewarded") && bare(2, "complete")) {
        s.kind = StepKind::AdsComplete;
        s.number = 1;
        if (has(3)) {
            if (!bare(3, "after")) throw Bad{"unexpected '" + at(3).text + "' after 'ads rewarded complete'"};
            s.number = seconds(4, "after");
            no_more(5);
        }
    } else if (bare(1, "rewarded") && bare(2, "unavailable")) {
        s.kind = StepKind::AdsUnavailable;
        no_more(3);
    } else if (bare(1, "interstitial") && bare(2, "unavailable")) {
        s.kind = StepKind::AdsInterstitialUnavailable;
        no_more(3);
    } else {
        throw Bad{
            "ads needs 'rewarded complete [after S]', 'rewarded unavailable' or 'interstitial unavailable'"};
    }
}

void LineParser::store_set(Step& s) const {
    s.kind = StepKind::StoreSet;
    if (!bare(1, "set")) throw Bad{"store needs 'set int|float|text KEY VALUE'"};
    if (!has(4)) throw Bad{"store set needs int, float or text, a key and a value"};
    const std::string kind = at(2).text;
    s.name = at(3).text;
    const Word& v = at(4);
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
    no_more(5);
}

void LineParser::start(Step& s) const {
    s.kind = StepKind::Start;
    s.number = static_cast<double>(whole(1, "start", 0, INT_MAX));
    no_more(2);
}

void LineParser::wait(Step& s) const {
    s.kind = StepKind::Wait;
    s.number = seconds(1, "wait");
    no_more(2);
}

void LineParser::frames(Step& s) const {
    s.kind = StepKind::Frames;
    const long long n = whole(1, "frames", 0, LLONG_MAX);
    if (n > limits::kMaxFrames)
        throw Bad{"frames " + at(1).text + " is too many: at most " + std::to_string(limits::kMaxFrames) +
                  " (a day at 60 frames a second)"};
    s.number = static_cast<double>(n);
    no_more(2);
}

void LineParser::until(Step& s) const {
    s.kind = StepKind::Until;
    size_t end = w_.size();
    if (end >= 3 && bare(end - 2, "within")) {
        s.within = seconds(end - 1, "within");
        end -= 2;
    }
    s.cond = condition(1, end, "until");
}

void LineParser::press(Step& s) const {
    const bool press = bare(0, "press");
    s.kind = press ? StepKind::Press : StepKind::Release;
    s.name = name(1, std::string(press ? "press" : "release") + " needs a button name");
    known("button", s.name, kButtons);
    no_more(2);
}

void LineParser::hold(Step& s) const {
    s.kind = StepKind::Press;
    s.name = name(1, "hold needs a button name");
    known("button", s.name, kButtons);
    if (!has(2)) return;
    if (!bare(2, "for")) throw Bad{"unexpected '" + at(2).text + "' after 'hold " + s.name + "'"};
    s.kind = StepKind::HoldFor;
    s.number = seconds(3, "hold for");
    no_more(4);
}

void LineParser::tap(Step& s) const {
    s.kind = StepKind::Tap;
    s.name = name(1, "tap needs a button name");
    known("button", s.name, kButtons);
    no_more(2);
}

void LineParser::axis(Step& s) const {
    s.kind = StepKind::Axis;
    s.name = name(1, "axis needs a name and a value from -1 to 1");
    known("axis", s.name, kAxes);
    s.number = unit(2, "axis " + s.name);
    no_more(3);
}

void LineParser::move(Step& s) const {
    s.kind = StepKind::Move;
    s.number = unit(1, "move (right, forward)");
    s.number2 = unit(2, "move (right, forward)");
    no_more(3);
}

void LineParser::aim(Step& s) const {
    s.kind = StepKind::AimAt;
    if (!bare(1, "at")) throw Bad{"aim needs 'at PATH [within S]'"};
    s.name = name(2, "aim at needs an object path");
    s.within = 2;
    if (has(3)) {
        if (!bare(3, "within")) throw Bad{"unexpected '" + at(3).text + "' after 'aim at " + s.name + "'"};
        s.within = seconds(4, "within");
        no_more(5);
    }
}

void LineParser::key(Step& s) const {
    if (!(bare(1, "down") || bare(1, "up")) || !has(2)) throw Bad{"key needs 'down KEY' or 'up KEY'"};
    s.kind = bare(1, "down") ? StepKind::KeyDown : StepKind::KeyUp;
    s.name = at(2).text;
    known("key", s.name, kKeys);
    no_more(3);
}

void LineParser::click(Step& s) const {
    s.kind = StepKind::Click;
    s.name = name(1, "click needs an object path");
    no_more(2);
}

void LineParser::call(Step& s) const {
    s.kind = StepKind::Call;
    if (!has(2)) throw Bad{"call needs [PATH] TYPE OPERATION [ARG]"};
    no_more(5);
    // An argument written as a vector must be one, whichever word it is.
    if (has(3)) value(w_.size() - 1, "");
    s.words.assign(w_.begin() + 1, w_.end());
}

void LineParser::set(Step& s) const {
    s.kind = StepKind::Set;
    if (!has(2)) throw Bad{"set needs REF VALUE"};
    s.name = at(1).text;
    if (s.name.find_first_of(".[") == std::string::npos || s.name.find_first_of(".[") == 0)
        throw Bad{"set needs a field reference TYPE.field, got '" + s.name + "'"};
    s.has_value = true;
    s.value = value(2, "");
    no_more(3);
}

void LineParser::restart(Step& s) const {
    s.kind = StepKind::Restart;
    no_more(1);
}

void LineParser::mark(Step& s) const {
    s.kind = StepKind::Mark;
    no_more(1);
}

void LineParser::dump(Step& s) const {
    s.kind = StepKind::Dump;
    if (has(1)) s.name = at(1).text;
    no_more(2);
}

void LineParser::snapshot(Step& s) const {
    s.kind = StepKind::Snapshot;
    s.name = name(1, "snapshot needs the FILE.png to write the picture on show to");
    constexpr std::string_view kPng = ".png";
    if (s.name.size() <= kPng.size() || !s.name.ends_with(kPng))
        throw Bad{"snapshot writes a PNG picture: its file must end in .png, got '" + s.name + "'"};
    int width = 1280, height = 720;
    std::string error;
    if (has(2) && !record::read_size("snapshot " + s.name, at(2).text, width, height, error))
        throw Bad{error};
    s.number = width;
    s.number2 = height;
    no_more(3);
}

void LineParser::expect(Step& s) const {
    s.kind = StepKind::Expect;
    s.cond = condition(1, w_.size(), "expect");
}

// ---------------------------------------------------------------- the player's skills

void LineParser::walk(Step& s) const {
    const bool walking = bare(0, "walk");
    const std::string head = walking ? "walk" : "drive";
    s.kind = walking ? StepKind::WalkTo : StepKind::DriveTo;
    if (!bare(1, "to"))
        throw Bad{head + " needs 'to PATH|(x, z)" + (walking ? "" : " [by keys]") + " [within S]'"};
    goal(s, 2, head + " to");
    size_t next = 3;
    if (!walking && bare(next, "by")) {
        if (!bare(next + 1, "keys"))
            throw Bad{"drive to ... by needs 'keys', got '" + (has(next + 1) ? at(next + 1).text : "") + "'"};
        s.by_keys = true;
        next += 2;
    }
    bound(s, next, walking ? skill_seconds::kWalk : skill_seconds::kDrive);
}

void LineParser::shoot(Step& s) const {
    const bool shooting = bare(0, "shoot");
    s.kind = shooting ? StepKind::Shoot : StepKind::Clear;
    s.name = path(1, std::string(shooting ? "shoot" : "clear") + " needs an object path");
    bound(s, 2, shooting ? skill_seconds::kShoot : skill_seconds::kClear);
}

void LineParser::get(Step& s) const {
    if (bare(1, "in")) {
        s.kind = StepKind::GetIn;
        s.name = path(2, "get in needs an object path");
        bound(s, 3, skill_seconds::kGetIn);
    } else if (bare(1, "out")) {
        s.kind = StepKind::GetOut;
        bound(s, 2, skill_seconds::kGetOut);
    } else {
        throw Bad{"get needs 'in PATH [within S]' or 'out [within S]'"};
    }
}

void LineParser::next(Step& s) const {
    s.kind = StepKind::Next;
    bound(s, 1, skill_seconds::kNext);
}

void LineParser::goal(Step& s, size_t i, const std::string& what) const {
    path(i, what + " needs an object path or a point (x, z)");
    const Word& w = at(i);
    if (w.quoted || w.text.front() != '(') {
        s.name = w.text;
        return;
    }
    const Literal l = parse_literal(w);
    if (l.kind != Literal::Kind::Vector) throw Bad{"bad point '" + w.text + "': write (x, z)"};
    if (l.dims != 2) throw Bad{what + " needs a point on the ground (x, z), got '" + w.text + "'"};
    s.has_value = true;
    s.value = l;
}

void LineParser::bound(Step& s, size_t i, double fallback) const {
    s.within = fallback;
    if (!has(i)) return;
    if (!bare(i, "within")) no_more(i);
    s.within = seconds(i + 1, "within");
    no_more(i + 2);
}

// ---------------------------------------------------------------- conditions

const char* const kAdCalls[] = {"banner show",
                                "banner hide",
                                "bigbanner left",
                                "bigbanner right",
                                "bigbanner hide",
                                "bigbanner consent granted",
                                "bigbanner consent refused",
                                "rewarded",
                                "init granted",
                                "init refused",
                                "storepage",
                                "mail"};

Condition LineParser::condition(size_t from, size_t to, const char* step) const {
    static constexpr ConditionForm kConditions[] = {
        {"scene", &LineParser::scene},
        {"timescale", &LineParser::timescale},
        {"store", &LineParser::store},
        {"field", &LineParser::field},
        {"text", &LineParser::field},
        {"active", &LineParser::active},
        {"inactive", &LineParser::active},
        {"log", &LineParser::log},
        {"analytics", &LineParser::analytics},
        {"link", &LineParser::link},
        {"ad", &LineParser::ad},
        {"quit", &LineParser::quit},
        {"framerate", &LineParser::framerate},
        {"sound", &LineParser::sound},
        {"cursor", &LineParser::cursor},
        {"maincamera", &LineParser::maincamera},
        {"near", &LineParser::near},
        {"count", &LineParser::count},
        {"gone", &LineParser::gone},
    };
    if (from >= to) throw Bad{std::string(step) + " needs a condition"};
    Condition c;
    c.source = join(w_, from, to);
    size_t head = from;
    while (head < to && bare(head, "not")) ++head;
    if (head - from > static_cast<size_t>(limits::kMaxNot))
        throw Bad{"a condition takes at most " + std::to_string(limits::kMaxNot) + " 'not' in a row, got " +
                  std::to_string(head - from)};
    c.negations = static_cast<int>(head - from);
    if (head >= to) throw Bad{"not needs a condition"};
    const Word& h = w_[head];
    const ConditionForm* form = nullptr;
    for (const ConditionForm& f : kConditions)
        if (!h.quoted && h.text == f.head) form = &f;
    if (!form) throw Bad{"unknown condition '" + h.text + "'"};
    (this->*form->parse)(c, head, to);
    return c;
}

size_t LineParser::count_suffix(Condition& c, size_t first, size_t to) const {
    if (to >= first + 2 && bare(to - 2, "count")) {
        c.count = whole(to - 1, "count");
        return to - 2;
    }
    if (to >= first + 1 && bare(to - 1, "count"))
        throw Bad{"count needs a whole number of 0 or more, got nothing"};
    return to;
}

void LineParser::scene(Condition& c, size_t from, size_t to) const {
    c.kind = CondKind::Scene;
    need(from + 1, to, "scene needs a build index");
    c.value.integer = whole(from + 1, "scene", INT_MIN, INT_MAX);
    ends(from, from + 2, to);
}

void LineParser::timescale(Condition& c, size_t from, size_t to) const {
    c.kind = CondKind::Timescale;
    double d = 0;
    if (from + 1 >= to || at(from + 1).quoted || !parse_double(at(from + 1).text, d))
        throw Bad{"timescale needs a number, got " + (from + 1 < to ? got(from + 1) : "nothing")};
    c.value.kind = Literal::Kind::Float;
    c.value.number = d;
    ends(from, from + 2, to);
}

void LineParser::store(Condition& c, size_t from, size_t to) const {
    if (from + 3 < to && bare(from + 2, "=")) {
        c.kind = CondKind::StoreEquals;
        c.subject = at(from + 1).text;
        c.value = value(from + 3, "");
        ends(from, from + 4, to);
    } else if (from + 2 < to && bare(from + 2, "missing")) {
        c.kind = CondKind::StoreMissing;
        c.subject = at(from + 1).text;
        ends(from, from + 3, to);
    } else if (from + 1 < to && bare(from + 1, "flushed")) {
        c.kind = CondKind::StoreFlushed;
        ends(from, from + 2, count_suffix(c, from + 2, to));
    } else {
        throw Bad{"store condition needs 'KEY = VALUE', 'KEY missing' or 'flushed [count N]'"};
    }
}

void LineParser::field(Condition& c, size_t from, size_t to) const {
    const bool is_field = bare(from, "field");
    c.kind = is_field ? CondKind::Field : CondKind::Text;
    if (!(from + 3 < to && bare(from + 2, "=")))
        throw Bad{is_field ? "field needs 'REF = VALUE'" : "text needs 'REF|PATH = \"...\"'"};
    c.subject = at(from + 1).text;
    c.value = value(from + 3, "");
    ends(from, from + 4, to);
}

void LineParser::active(Condition& c, size_t from, size_t to) const {
    const std::string k = at(from).text;
    c.kind = k == "active" ? CondKind::Active : CondKind::Inactive;
    const std::string what = k + " needs an object path or field reference";
    c.subject = name(need(from + 1, to, what), what);
    ends(from, from + 2, to);
}

void LineParser::log(Condition& c, size_t from, size_t to) const {
    c.kind = CondKind::Log;
    c.subject = at(need(from + 1, to, "log needs a line")).text;
    ends(from, from + 2, count_suffix(c, from + 2, to));
}

void LineParser::analytics(Condition& c, size_t from, size_t to) const {
    c.kind = CondKind::Analytics;
    const std::string what = "analytics needs an event name";
    c.subject = name(need(from + 1, to, what), what);
    ends(from, from + 2, count_suffix(c, from + 2, to));
}

void LineParser::link(Condition& c, size_t from, size_t to) const {
    c.kind = CondKind::Link;
    c.subject = name(need(from + 1, to, "link needs a link"), "link needs a link");
    ends(from, from + 2, to);
}

void LineParser::ad(Condition& c, size_t from, size_t to) const {
    c.kind = CondKind::Ad;
    const size_t end = count_suffix(c, from + 2, to);
    const std::string what = join(w_, from + 1, end);
    bool ok = false;
    for (const char* a : kAdCalls) ok = ok || what == a;
    long long n = 0;
    if (end - from == 3 && bare(from + 1, "interstitial") && parse_int(at(from + 2).text, n)) ok = true;
    if (end - from == 4 && bare(from + 1, "rewarded") && bare(from + 2, "load") &&
        parse_int(at(from + 3).text, n))
        ok = true;
    if (end - from == 4 && bare(from + 1, "interstitial") && parse_int(at(from + 2).text, n) &&
        bare(from + 3, "unavailable"))
        ok = true;
    if (!ok)
        throw Bad{
            "ad needs one of: banner show, banner hide, bigbanner left, bigbanner right, bigbanner hide, "
            "bigbanner consent granted, bigbanner consent refused, interstitial N, interstitial N "
            "unavailable, rewarded, rewarded load N, init granted, init refused, storepage, mail (each may "
            "end in count N); got '" +
            what + "'"};
    c.subject = what;
}

void LineParser::quit(Condition& c, size_t from, size_t to) const {
    c.kind = CondKind::Quit;
    ends(from, from + 1, to);
}

void LineParser::framerate(Condition& c, size_t from, size_t to) const {
    c.kind = CondKind::FrameRate;
    need(from + 1, to, "framerate needs a number of frames a second");
    c.value.integer = whole(from + 1, "framerate", INT_MIN, INT_MAX);
    ends(from, from + 2, to);
}

void LineParser::sound(Condition& c, size_t from, size_t to) const {
    if (from + 1 < to && bare(from + 1, "paused")) {
        c.kind = CondKind::SoundPaused;
        ends(from, from + 2, to);
    } else if (from + 1 < to && bare(from + 1, "playing")) {
        c.kind = CondKind::SoundPlaying;
        const std::string what = "sound playing needs an object path or field reference";
        c.subject = name(need(from + 2, to, what), what);
        ends(from, from + 3, to);
    } else {
        throw Bad{"sound needs 'paused' or 'playing PATH'"};
    }
}

void LineParser::cursor(Condition& c, size_t from, size_t to) const {
    c.kind = CondKind::Cursor;
    static constexpr std::pair<const char*, CursorState> kStates[] = {{"visible", CursorState::Visible},
                                                                      {"hidden", CursorState::Hidden},
                                                                      {"locked", CursorState::Locked},
                                                                      {"unlocked", CursorState::Unlocked}};
    bool ok = false;
    for (const auto& [word, state] : kStates) {
        if (from + 1 >= to || !bare(from + 1, word)) continue;
        c.cursor = state;
        ok = true;
    }
    if (!ok)
        throw Bad{"cursor needs visible, hidden, locked or unlocked, got " +
                  (from + 1 < to ? got(from + 1) : "nothing")};
    ends(from, from + 2, to);
}

void LineParser::maincamera(Condition& c, size_t from, size_t to) const {
    c.kind = CondKind::MainCamera;
    const std::string what = "maincamera needs an object path, a field reference or none";
    c.subject = name(need(from + 1, to, what), what);
    c.value.kind = bare(from + 1, "none") ? Literal::Kind::None : Literal::Kind::Word;
    ends(from, from + 2, to);
}

void LineParser::near(Condition& c, size_t from, size_t to) const {
    c.kind = CondKind::Near;
    const std::string what = "near needs an object path, a point (x, y, z) or (x, z), and metres";
    c.subject = name(need(from + 1, to, what), what);
    need(from + 2, to, what);
    c.value = value(from + 2, "");
    if (c.value.kind != Literal::Kind::Vector) throw Bad{what + ", got '" + at(from + 2).text + "'"};
    c.distance = 1;
    if (from + 3 < to) {
        double d = 0;
        const Word& w = at(from + 3);
        if (w.quoted || !parse_double(w.text, d) || d < 0)
            throw Bad{"near needs a distance of 0 metres or more, got '" + w.text + "'"};
        if (d > limits::kMaxDistance)
            throw Bad{"near " + w.text + " is too far: at most " +
                      std::to_string(static_cast<long long>(limits::kMaxDistance)) + " m"};
        c.distance = d;
    }
    ends(from, from + 4, to);
}

void LineParser::count(Condition& c, size_t from, size_t to) const {
    c.kind = CondKind::Count;
    if (!(from + 3 < to && bare(from + 2, "=")))
        throw Bad{"count needs 'REF = N', the number of elements of a list"};
    c.subject = at(from + 1).text;
    c.value.kind = Literal::Kind::Int;
    c.value.integer = whole(from + 3, "count", 0, LLONG_MAX);
    ends(from, from + 4, to);
}

void LineParser::gone(Condition& c, size_t from, size_t to) const {
    c.kind = CondKind::Gone;
    const std::string what = "gone needs an object path";
    c.subject = name(need(from + 1, to, what), what);
    ends(from, from + 2, to);
}

// How many frames a step may run at most, to hold a script to its bound.
long long frames_of(const Step& s, double frame_time) {
    // As the engine counts them: whole frames covering the time.
    auto covering = [frame_time](double seconds) {
        return static_cast<long long>(std::ceil(std::max(0.0, seconds - uw::kTimeEpsilon) / frame_time));
    };
    switch (s.kind) {
        case StepKind::Start:
            return 1;
        case StepKind::Tap:
            return 2;
        case StepKind::Wait:
        case StepKind::HoldFor:
            return covering(s.number);
        case StepKind::Frames:
            return static_cast<long long>(s.number);
        case StepKind::Until:
        case StepKind::AimAt:
        case StepKind::WalkTo:
        case StepKind::Shoot:
        case StepKind::Clear:
        case StepKind::DriveTo:
        case StepKind::GetIn:
        case StepKind::GetOut:
        case StepKind::Next:
            return covering(s.within);
        default:
            return 0;
    }
}

}  // namespace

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
    } else if (t == "[]") {
        l.kind = Literal::Kind::EmptyList;
    } else if (t == "true" || t == "false") {
        l.kind = Literal::Kind::Bool;
        l.boolean = t == "true";
    } else if (parse_int(t, n) && n >= INT32_MIN && n <= INT32_MAX) {
        l.kind = Literal::Kind::Int;
        l.integer = n;
        l.number = static_cast<double>(n);
    } else if (parse_double(t, d)) {
        l.kind = Literal::Kind::Float;
        l.number = d;
    } else if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
        std::string inner = t.substr(1, t.size() - 2);
        std::vector<std::string> parts;
        std::string cur;
        for (char c : inner + ",") {
            if (c == ',') {
                parts.push_back(cur);
                cur.clear();
            } else if (!is_blank(c)) {
                cur += c;
            }
        }
        bool ok = parts.size() == 2 || parts.size() == 3;
        for (size_t i = 0; ok && i < parts.size(); ++i) {
            ok = parse_double(parts[i], d);
            l.vec[i] = static_cast<float>(d);
        }
        l.kind = ok ? Literal::Kind::Vector : Literal::Kind::Word;
        l.dims = ok ? static_cast<int>(parts.size()) : 0;
    } else {
        l.kind = Literal::Kind::Word;
    }
    return l;
}

bool split_words(const std::string& line, std::vector<Word>& out, std::string& error, std::string* source) {
    out.clear();
    size_t i = 0, last_end = 0, first = std::string::npos;
    while (i < line.size()) {
        const char c = line[i];
        if (is_blank(c)) {
            ++i;
            continue;
        }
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
            if (i < line.size() && !is_blank(line[i]) && line[i] != '#') {
                error = "a quoted word must end at a blank, got '" + std::string(1, line[i]) + "' after it";
                return false;
            }
        } else if (c == '(') {
            const size_t close = line.find(')', i);
            if (close == std::string::npos) {
                error = "unclosed '('";
                return false;
            }
            w.text = line.substr(i, close - i + 1);
            i = close + 1;
        } else {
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
    if (source) *source = first == std::string::npos ? "" : line.substr(first, last_end - first);
    return true;
}

namespace {

// Where the parse of a script stands between its lines.
struct ScriptState {
    int start_line = 0;    // of the start of the running game, 0 before it
    int restart_line = 0;  // of the last restart, while no start has followed it
    // The step of the start line just read, while indented `set` lines may
    // still follow it.
    static constexpr size_t kNone = static_cast<size_t>(-1);
    size_t open_start = kNone;
    double frame_time = uw::EngineOptions{}.frame_time;
    long long frames = 0;
};

bool indented(const std::string& line) { return !line.empty() && (line[0] == ' ' || line[0] == '\t'); }

// One line of words into the script, or Bad.
void take_line(const std::vector<Word>& words, const std::string& line, const std::string& source, int number,
               ScriptState& st, Script& out) {
    const bool is_start = !words[0].quoted && words[0].text == "start";
    if (st.open_start != ScriptState::kNone && indented(line)) {
        if (words[0].quoted || words[0].text != "set")
            throw Bad{
                "only 'set' lines go under 'start' (they apply as its scene loads, before its first frame)"};
        Step s = LineParser(words, source).parse(true);
        s.line = number;
        out.steps[st.open_start].before_first_frame.push_back(std::move(s));
        return;
    }
    st.open_start = ScriptState::kNone;
    if (is_start && st.start_line)
        throw Bad{"a second 'start' (the first is on line " + std::to_string(st.start_line) +
                  "); a 'restart' comes between two"};
    Step s = LineParser(words, source).parse(st.start_line != 0);
    s.line = number;
    if (s.kind == StepKind::FrameTime) st.frame_time = s.number;
    const long long mine = frames_of(s, st.frame_time);
    st.frames += mine;
    if (st.frames > limits::kMaxScriptFrames)
        throw Bad{"the script would run more than " + std::to_string(limits::kMaxScriptFrames) +
                  " frames (two days at 60 frames a second) by here; this step alone may run " +
                  std::to_string(mine)};
    out.steps.push_back(std::move(s));
    if (is_start) {
        st.start_line = number;
        st.restart_line = 0;
        st.open_start = out.steps.size() - 1;
    }
    if (out.steps.back().kind == StepKind::Restart) {
        st.start_line = 0;
        st.restart_line = number;
    }
}

}  // namespace

bool parse_script(const std::string& file, const std::string& text, Script& out, std::string& error) {
    out.file = file;
    out.steps.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool ever_started = false;
    ScriptState st;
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
            take_line(words, line, source, number, st, out);
            ever_started = ever_started || st.start_line != 0;
        } catch (const Bad& b) {
            error = file + ":" + std::to_string(number) + ": " + b.what;
            return false;
        }
    }
    if (st.restart_line) {
        error = file + ":" + std::to_string(st.restart_line) + ": 'restart' needs a 'start' after it";
        return false;
    }
    if (!ever_started) {
        error = file + ":" + std::to_string(number == 0 ? 1 : number) +
                ": the script never starts (no 'start N' step)";
        return false;
    }
    return true;
}

bool load_script(const std::string& file, Script& out, std::string& error) {
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = file + ": a directory, not a script";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": cannot read the script";
        return false;
    }
    // Read in pieces up to the bound, so that an endless file (a device such
    // as /dev/zero) ends in an error instead of filling memory.
    std::string text;
    char buf[65536];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<size_t>(in.gcount()));
        if (text.size() > limits::kMaxScriptBytes) {
            error = file + ": a script is at most " + std::to_string(limits::kMaxScriptBytes >> 20) +
                    " MiB; this one is longer";
            return false;
        }
    }
    if (in.bad()) {
        error = file + ": cannot read the script";
        return false;
    }
    return parse_script(file, text, out, error);
}

}  // namespace scenario
