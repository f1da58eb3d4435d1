#pragma once
// The program's version, as the build names it.

#include <string_view>

std::string_view program_version();
