#pragma once
// A scenario script, read and checked before anything runs: one step per
// line, `#` starts a comment, words are separated by blanks, a word with
// blanks is written in double quotes (with \" and \\), and a parenthesised
// vector such as (0, 10) is one word.

#include <cstddef>
#include <string>
#include <vector>

namespace scenario {

// Every number a script gives has a bound, so that every script ends: a
// mission lasts minutes, a long soak test hours of game time, and both fit
// well inside these.
namespace limits {
inline constexpr double kMinFrameTime = 0.001;  // a thousand frames a second
inline constexpr double kMaxFrameTime = 1;
inline constexpr double kMaxSeconds = 86400;        // wait, within, load-time, after: a day
inline constexpr long long kMaxFrames = 5'184'000;  // a day at 60 frames a second
// All the frames one script may run, counting an `until` at its `within`:
// two days at 60 frames a second.
inline constexpr long long kMaxScriptFrames = 10'368'000;
inline constexpr int kMaxNot = 8;  // `not` in a row
// How far apart `near` may look, metres: far beyond any city.
inline constexpr double kMaxDistance = 100000;
inline constexpr size_t kMaxScriptBytes = 4u << 20;
}  // namespace limits

// The engine time each of the player's skills may take when a script gives
// it no `within`: a walk across the city, a gunfight, a drive round the
// city, a story read line by line once it comes on show.
namespace skill_seconds {
inline constexpr double kWalk = 120;
inline constexpr double kShoot = 30;
inline constexpr double kClear = 180;
inline constexpr double kDrive = 180;
inline constexpr double kGetIn = 60;
inline constexpr double kGetOut = 10;
inline constexpr double kNext = 60;
}  // namespace skill_seconds

struct Word {
    std::string text;
    bool quoted = false;
};

// A value written in a script.
struct Literal {
    // EmptyList: `[]`, a list with nothing in it.
    enum class Kind { None, Bool, Int, Float, Text, Vector, Word, EmptyList };
    Kind kind = Kind::None;
    bool boolean = false;
    long long integer = 0;
    double number = 0;
    float vec[3] = {0, 0, 0};
    int dims = 0;
    std::string text;  // Text and Word; the source word otherwise

    bool is_number() const { return kind == Kind::Int || kind == Kind::Float; }
};

enum class CondKind {
    Scene,
    Timescale,
    StoreEquals,
    StoreMissing,
    Field,
    Active,
    Inactive,
    Text,
    Log,
    Analytics,
    Link,
    Ad,
    Quit,
    FrameRate,
    SoundPaused,
    SoundPlaying,
    Cursor,
    MainCamera,
    Near,
    Count,
    Gone,
    StoreFlushed
};

enum class CursorState { Visible, Hidden, Locked, Unlocked };

struct Condition {
    CondKind kind = CondKind::Scene;
    // How many `not` come before it: kept as a count rather than nested
    // conditions, so that no depth of them costs a stack frame.
    int negations = 0;
    std::string subject;  // the ref, path, key, line, event, link or ad call
    Literal value;
    long long count = -1;  // analytics, ad, log and store flushed: -1 for "at least once"
    CursorState cursor = CursorState::Visible;
    double distance = 0;  // near: metres
    std::string source;   // as written, `not`s included, for messages
};

enum class StepKind {
    Seed,
    FrameTime,
    Platform,
    LoadTime,
    AdsComplete,
    AdsUnavailable,
    AdsInterstitialUnavailable,
    StoreSet,
    Start,
    Wait,
    Frames,
    Until,
    Press,
    Release,
    Tap,
    HoldFor,
    Axis,
    Move,
    AimAt,
    KeyDown,
    KeyUp,
    Click,
    Call,
    Set,
    Mark,
    Dump,
    Snapshot,
    Expect,
    Restart,
    // The player's skills, as the bot plays them.
    WalkTo,
    Shoot,
    Clear,
    DriveTo,
    GetIn,
    GetOut,
    Next
};

enum class StoreKind { Int, Float, Text };

struct Step {
    StepKind kind = StepKind::Mark;
    int line = 0;
    std::string source;  // the line without its comment
    std::string name;    // platform, key, button, axis, path, ref; a skill's object
    // call: the words after `call`, as written; which is the path, the type,
    // the operation and the argument is read when the call runs, once the
    // scene's objects and types are there to tell them apart.
    std::vector<Word> words;
    double number = 0;   // seconds, frames, seed, build index, an axis's value
    double number2 = 0;  // move: the second of its two numbers
    bool has_value = false;
    Literal value;  // store value, argument, written value; a skill's point (x, z)
    StoreKind store_kind = StoreKind::Int;
    Condition cond;        // until, expect
    double within = 60;    // until, aim, a skill
    bool by_keys = false;  // drive to: steered by key presses, as a terminal gives them
    // start: the `set` lines indented under it, applied as its scene loads,
    // before the scene's first frame.
    std::vector<Step> before_first_frame;
};

struct Script {
    std::string file;
    std::vector<Step> steps;
};

// Reads a script. On a malformed line, returns false with
// "FILE:LINE: what is wrong" in `error`.
bool parse_script(const std::string& file, const std::string& text, Script& out, std::string& error);
bool load_script(const std::string& file, Script& out, std::string& error);

// Splits one line into words; false with what is wrong.
bool split_words(const std::string& line, std::vector<Word>& out, std::string& error,
                 std::string* source = nullptr);
Literal parse_literal(const Word& w);

}  // namespace scenario
