#include "app/cli/Numbers.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace cli {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits from `i`; returns where they end.
size_t digits(std::string_view t, size_t i) {
    while (i < t.size() && is_digit(t[i])) ++i;
    return i;
}

bool decimal_form(std::string_view t) {
    size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    const size_t whole_end = digits(t, i);
    bool any = whole_end > i;
    i = whole_end;
    if (i < t.size() && t[i] == '.') {
        const size_t frac_end = digits(t, i + 1);
        any = any || frac_end > i + 1;
        i = frac_end;
    }
    if (!any) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        size_t j = i + 1;
        if (j < t.size() && (t[j] == '-' || t[j] == '+')) ++j;
        const size_t exp_end = digits(t, j);
        if (exp_end == j) return false;
        i = exp_end;
    }
    return i == t.size();
}

}  // namespace

Reading read_whole(std::string_view text, long long lo, long long hi, long long& out) {
    const size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
    if (first == text.size() || digits(text, first) != text.size()) return Reading::NotANumber;
    const bool negative = first == 1;
    // Digit by digit, so a number too large for 64 bits reads as over any
    // bound instead of wrapping.
    unsigned long long magnitude = 0;
    constexpr unsigned long long kLimit = static_cast<unsigned long long>(LLONG_MAX) + 1;
    for (size_t i = first; i < text.size(); ++i) {
        magnitude = magnitude * 10 + static_cast<unsigned>(text[i] - '0');
        if (magnitude > kLimit) return negative ? Reading::Below : Reading::Above;
    }
    if (!negative && magnitude == kLimit) return Reading::Above;
    const long long n = negative ? (magnitude == kLimit ? LLONG_MIN : -static_cast<long long>(magnitude))
                                 : static_cast<long long>(magnitude);
    if (n < lo) return Reading::Below;
    if (n > hi) return Reading::Above;
    out = n;
    return Reading::Ok;
}

Reading read_decimal(std::string_view text, double lo, double hi, double& out) {
    if (!decimal_form(text)) return Reading::NotANumber;
    const std::string s(text);
    const double d = std::strtod(s.c_str(), nullptr);
    // Past what a double holds: as far past any bound as it gets.
    if (!std::isfinite(d)) return s[0] == '-' ? Reading::Below : Reading::Above;
    if (d < lo) return Reading::Below;
    if (d > hi) return Reading::Above;
    out = d;
    return Reading::Ok;
}

std::string whole_error(std::string_view name, std::string_view text, long long lo, long long hi) {
    return std::string(name) + " needs a whole number from " + std::to_string(lo) + " to " +
           std::to_string(hi) + ", got '" + std::string(text) + "'";
}

std::string option_whole(std::string_view name, std::string_view text, long long lo, long long hi,
                         long long& out) {
    if (read_whole(text, lo, hi, out) == Reading::Ok) return {};
    return whole_error(name, text, lo, hi);
}

}  // namespace cli
