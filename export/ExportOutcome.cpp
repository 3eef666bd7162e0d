#include "export/ExportOutcome.h"

FrameFailure FailureOfFrameSave(const FrameSaveOutcome& outcome) {
  return {.reason = outcome.result, .systemError = outcome.systemError};
}

ExportOutcome AbortedExport() {
  ExportOutcome outcome;
  outcome.end = ExportEnd::aborted;
  return outcome;
}

ExportOutcome FailedExport(std::optional<int> failedFrame, const FrameFailure& failure) {
  return {.end = ExportEnd::failed, .failedFrame = failedFrame, .failure = failure};
}

std::uint32_t SystemErrorOfExport(const ExportOutcome& outcome) {
  if (outcome.end != ExportEnd::failed) return 0;
  const ExportFailureReason& reason = outcome.failure.reason;
  // The writer's and the pipeline's codes are the failing calls' own, or
  // the writer's for its refusals: carried as they came.
  std::uint32_t code = outcome.failure.systemError;
  if (const auto* named = std::get_if<FrameNameReason>(&reason)) {
    code = SystemErrorOfFrameNameReason(*named);
  } else if (std::holds_alternative<FrameNotDelivered>(reason)) {
    code = kErrorInvalidData;
  }
  // A failure whose call left no code still fails: "success" would tell
  // the caller the opposite of the result.
  return code != 0 ? code : kErrorNotEnoughMemory;
}
