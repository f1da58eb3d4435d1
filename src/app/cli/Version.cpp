#include "app/cli/Version.h"

std::string_view program_version() { return UW_VERSION; }
