#pragma once
// A scenario script, read and checked before anything runs: one step per
// line, `#` starts a comment, words are separated by blanks, a word with
// blanks is written in double quotes (with \" and \\), and a parenthesised
// vector such as (0, 10) is one word.

#include <memory>
#include <string>
#include <vector>

namespace scenario {

struct Word {
    std::string text;
    bool quoted = false;
};

// A value written in a script.
struct Literal {
    enum class Kind { None, Bool, Int, Float, Text, Vector, Word };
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
    Not
};

struct Condition {
    CondKind kind = CondKind::Scene;
    std::string subject;  // the ref, path, key, line, event, link or ad call
    Literal value;
    long long count = -1;              // analytics: -1 for "at least once"
    std::unique_ptr<Condition> inner;  // not
    std::string source;                // as written, for messages
};

enum class StepKind {
    Seed,
    FrameTime,
    Platform,
    LoadTime,
    AdsComplete,
    AdsUnavailable,
    StoreSet,
    Start,
    Wait,
    Frames,
    Until,
    Press,
    Release,
    KeyDown,
    KeyUp,
    Click,
    Call,
    Set,
    Mark,
    Dump,
    Expect
};

enum class StoreKind { Int, Float, Text };

struct Step {
    StepKind kind = StepKind::Mark;
    int line = 0;
    std::string source;  // the line without its comment
    std::string name;    // platform, key, button, path, type, ref
    std::string name2;   // operation
    double number = 0;   // seconds, frames, seed, build index
    bool has_value = false;
    Literal value;  // store value, argument, written value
    StoreKind store_kind = StoreKind::Int;
    Condition cond;      // until, expect
    double within = 60;  // until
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
