#pragma once
// Names for the cases of parameterised tests. A case is listed (and run by
// `ctest -R`) under its name, the same in every build, rather than under
// its index or the bytes of its parameter.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

namespace uw::testing {

// "sphere, ends on it" -> "sphere_ends_on_it", "1.05 m" -> "1_05_m": what
// a test name may hold.
inline std::string case_name(std::string_view what) {
    std::string out;
    for (const char c : what) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += c;
        else if (!out.empty() && out.back() != '_')
            out += '_';
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? "unnamed" : out;
}

// A name made of numbers: case_name_of("%g m step", 0.3) is "0_3_m_step".
template <class... Args>
std::string case_name_of(const char* format, Args... args) {
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    return case_name(text);
}

// For cases that say what they are in a `what` field.
struct ByWhat {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return case_name(info.param.what);
    }
};

}  // namespace uw::testing
