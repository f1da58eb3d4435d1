#pragma once
// The JUnit report of a run: one test case per script, written to a
// regular file or a new one, never through a link or into a special file,
// and always well-formed XML whatever bytes the scripts and the game wrote.

#include <string>
#include <vector>

#include "app/scenario/Runner.h"

namespace scenario {

// One script's line in the report: how it went, and how long it took on
// the wall clock.
struct Outcome {
    std::string file;
    enum class Kind { Ran, Malformed, NotRun } kind = Kind::Ran;
    RunResult result;   // Ran
    std::string error;  // Malformed: "FILE:LINE: what is wrong"
    double wall_seconds = 0;
};

// Why the report cannot go to `path` (it is a link, a FIFO, a device, a
// directory or a socket); empty when it can: a regular file, or nothing yet.
std::string junit_target_error(const std::string& path);

// Writes the report beside `path` and moves it into place, so a reader
// never sees half a file; empty, or what went wrong.
std::string write_junit(const std::string& path, const std::vector<Outcome>& outcomes);

// `text` as XML character data: markup escaped, bytes that are not UTF-8
// and characters XML 1.0 has no place for (control characters, U+FFFE,
// U+FFFF) each replaced by U+FFFD.
std::string xml_text(const std::string& text);

}  // namespace scenario
