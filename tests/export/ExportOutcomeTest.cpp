// The one mapping from how an export ended to the last error that the entry
// point leaves: every kind of reason, and the codes the failing calls gave
// carried as they were.
#include "export/ExportOutcome.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "tests/support/PrintExportOutcome.h"

namespace {

TEST(ExportOutcomeTest, EachReasonLeavesItsSystemError) {
  const struct {
    const char* what;
    ExportOutcome outcome;
    std::uint32_t lastError;
  } cases[] = {
      {"succeeded", {}, 0},
      {"aborted", AbortedExport(), 0},
      {"a refused format, before any frame",
       FailedExport(std::nullopt, {FrameNameReason::refusedNumberFormat}), kErrorInvalidName},
      {"a character no name may hold",
       FailedExport(std::nullopt, {FrameNameReason::characterNotAllowed}), kErrorInvalidName},
      {"a device name at frame 0", FailedExport(0, {FrameNameReason::deviceName}),
       kErrorInvalidName},
      {"a number text too long at frame 6", FailedExport(6, {FrameNameReason::numberTextTooLong}),
       kErrorFileNameExceedsRange},
      {"no frame from the host", FailedExport(3, {FrameNotDelivered{}}), kErrorInvalidData},
      // The writer's codes, Windows' or its own, pass through unchanged.
      {"a full disk", FailedExport(9, {FrameSaveResult::saveFailed, 112}), 112},
      {"GDI+ failing of itself", FailedExport(9, {FrameSaveResult::saveFailed, kErrorWriteFault}),
       kErrorWriteFault},
      {"a missing folder", FailedExport(0, {FrameSaveResult::temporaryFileNotCreated, 3}), 3},
      {"a folder at the name",
       FailedExport(2, {FrameSaveResult::obstacleAtName, kErrorDirectoryNotSupported}),
       kErrorDirectoryNotSupported},
      {"a held file", FailedExport(2, {FrameSaveResult::renameRefused, 32}), 32},
      {"no PNG encoder", FailedExport(0, {FrameSaveResult::encoderNotFound, kErrorNotFound}),
       kErrorNotFound},
      {"a pipeline without its lock", FailedExport(std::nullopt, {PipelineNotStarted{}}),
       kErrorNotEnoughMemory},
      {"a pipeline's failing call", FailedExport(std::nullopt, {PipelineNotStarted{}, 1455}), 1455},
      // A failed export never leaves "success", which would contradict its
      // result.
      {"a writer's failure with no code", FailedExport(4, {FrameSaveResult::renameRefused, 0}),
       kErrorNotEnoughMemory},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SystemErrorOfExport(c.outcome), c.lastError) << testing::PrintToString(c.outcome);
  }
}

}  // namespace
