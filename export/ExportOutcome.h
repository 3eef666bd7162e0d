// How an export ended and, when it failed, why: decided once, where the
// failure is known (naming, the host's frame, the writer, the pipeline's
// start), and carried up unchanged to the entry point, which leaves its
// system error code as the calling thread's last error.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "encode/FrameSaveResult.h"
#include "naming/FrameNameReason.h"

// Windows' ERROR_INVALID_DATA: what the entry point leaves when the host
// gave no pixels for a frame.
inline constexpr std::uint32_t kErrorInvalidData = 13;

// The host's getFrame gave no pixels for the frame.
struct FrameNotDelivered {
  bool operator==(const FrameNotDelivered&) const = default;
};

// Not even the pipeline's lock or one frame's bookkeeping could be had.
struct PipelineNotStarted {
  bool operator==(const PipelineNotStarted&) const = default;
};

// Why an export failed, from one closed list: a naming reason (never
// `named`), a frame the host did not deliver, a writer's result (never
// `saved`), or a pipeline that could not start.
using ExportFailureReason =
    std::variant<FrameNameReason, FrameNotDelivered, FrameSaveResult, PipelineNotStarted>;

// Why one frame failed, as the step that failed it knows it.
struct FrameFailure {
  ExportFailureReason reason = FrameNotDelivered{};
  // The code that the failing call gave, or the writer's own: set for a
  // writer's result and a pipeline that could not start, 0 otherwise.
  std::uint32_t systemError = 0;
  bool operator==(const FrameFailure&) const = default;
};

// A writer's step that failed, as the frame's failure.
FrameFailure FailureOfFrameSave(const FrameSaveOutcome& outcome);

enum class ExportEnd {
  succeeded,  // every frame is in place, or there were none
  aborted,    // the user cancelled, and no frame had failed
  failed,
};

struct ExportOutcome {
  ExportEnd end = ExportEnd::succeeded;
  // Of a failed export: the lowest-numbered frame that failed, or none
  // when the export was refused before any frame was asked for.
  std::optional<int> failedFrame;
  FrameFailure failure;  // of a failed export
  bool operator==(const ExportOutcome&) const = default;
};

ExportOutcome AbortedExport();
ExportOutcome FailedExport(std::optional<int> failedFrame, const FrameFailure& failure);

// The system error code that the entry point leaves as its last error for
// a failed export: the naming reason's, ERROR_INVALID_DATA for a frame not
// delivered, the writer's code as it gave it, the pipeline's (else
// ERROR_NOT_ENOUGH_MEMORY). Never 0 for a failed export; 0 otherwise.
std::uint32_t SystemErrorOfExport(const ExportOutcome& outcome);
