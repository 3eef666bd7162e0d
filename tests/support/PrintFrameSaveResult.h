// Test output names a frame save result by its text, not by its number.
#pragma once

#include <ostream>

#include "encode/FrameSaveResult.h"

inline void PrintTo(FrameSaveResult result, std::ostream* out) {
  *out << FrameSaveResultText(result) << " (" << static_cast<int>(result) << ")";
}

inline void PrintTo(const FrameSaveOutcome& outcome, std::ostream* out) {
  PrintTo(outcome.result, out);
  *out << ", system error " << outcome.systemError;
}
