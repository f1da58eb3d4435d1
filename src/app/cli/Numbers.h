#pragma once
// Numbers as the command line and the scenario scripts write them: one
// reading for every option and every script number, so that `--seed 1e300`,
// `nan`, `1.5` where a whole number is wanted, or trailing junk are refused
// the same way everywhere, with the bounds in the message.

#include <string>
#include <string_view>

namespace cli {

// The largest seed any command takes: what a signed 64-bit number holds.
inline constexpr long long kMaxSeed = 9'223'372'036'854'775'807LL;

enum class Reading {
    Ok,
    NotANumber,  // not written the way this kind of number is written
    Below,       // a number, under the bound
    Above,       // a number, over the bound (or too large to hold at all)
};

// A whole number: an optional '-' and decimal digits, nothing else (no '+',
// no blanks, no exponent, no point).
Reading read_whole(std::string_view text, long long lo, long long hi, long long& out);
// A plain decimal number: optional sign, digits with an optional point and
// fraction, an optional exponent. No hex, no inf, no nan: every reading is
// finite.
Reading read_decimal(std::string_view text, double lo, double hi, double& out);

// "NAME needs a whole number from LO to HI, got 'TEXT'".
std::string whole_error(std::string_view name, std::string_view text, long long lo, long long hi);

// Reads the value of option `name` as a whole number from lo to hi: empty,
// or the message that says what is wrong.
std::string option_whole(std::string_view name, std::string_view text, long long lo, long long hi,
                         long long& out);

}  // namespace cli
