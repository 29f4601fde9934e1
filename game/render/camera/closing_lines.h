#pragma once
// Each fighter's closing cinematic lines, in roster order: the first is his parting thought,
// the second the line the victory shot shows.
#include <array>

#include "sim/roster.h"

namespace zorv::camera {

struct ClosingLines {
    const char* first;
    const char* second;
};

extern const std::array<ClosingLines, kRosterSize> CLOSING_LINES;

}  // namespace zorv::camera
