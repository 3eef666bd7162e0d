// Test output names how an export ended in words: the end, the frame and
// the reason, with its system error code.
#pragma once

#include <ostream>
#include <variant>

#include "export/ExportOutcome.h"
#include "naming/FrameNameReason.h"
#include "tests/support/PrintFrameSaveResult.h"

inline void PrintTo(const ExportOutcome& outcome, std::ostream* out) {
  switch (outcome.end) {
    case ExportEnd::succeeded: *out << "succeeded"; return;
    case ExportEnd::aborted: *out << "aborted"; return;
    case ExportEnd::failed: break;
  }
  *out << "failed ";
  if (outcome.failedFrame) {
    *out << "at frame " << *outcome.failedFrame;
  } else {
    *out << "before any frame";
  }
  *out << ": ";
  const ExportFailureReason& reason = outcome.failure.reason;
  if (const auto* named = std::get_if<FrameNameReason>(&reason)) {
    *out << FrameNameReasonToken(*named);
  } else if (const auto* saved = std::get_if<FrameSaveResult>(&reason)) {
    PrintTo(*saved, out);
  } else if (std::holds_alternative<FrameNotDelivered>(reason)) {
    *out << "frame not delivered";
  } else {
    *out << "pipeline not started";
  }
  *out << ", system error " << outcome.failure.systemError << ", last error "
       << SystemErrorOfExport(outcome);
}
