#pragma once
// One story of a dialog panel: its lines, in the order they are read.

#include <string>
#include <vector>

#include "platform/core/Describe.h"

class stories {
    UW_RECORD(stories)
public:
    std::vector<std::string> instructions;
};
