// What an export did, for the user (prose) and for scripts (JSON): both
// texts are made from this one record, so they cannot tell different stories.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/core/ExportMemory.h"
#include "host/core/FrameFailure.h"
#include "host/core/Interruption.h"
#include "host/core/PreloadedFrames.h"
#include "host/core/SummaryIdentity.h"

enum class FrameSourceKind { demoClip, rawFile };

struct ExportSummary {
  bool pluginSucceeded = false;  // the output entry point's answer
  // After a false answer: the thread's last error right after it, which
  // the plug-in leaves to say why; 0 after true.
  std::uint32_t pluginLastError = 0;
  int frameCount = 0;  // frames in the job
  int width = 0;
  int height = 0;
  SummaryIdentity identity;
  std::u16string savePath;               // full
  std::optional<bool> divideRgbByAlpha;  // as the settings text shows it; none when unreadable
  // Fetched frames whose name holds a file of this export: the frames per
  // second count these.
  int framesWritten = 0;
  // After a reported failure: why, from the plug-in's last error, and the
  // first frame with no file of this export at its name (frame -1 when
  // every frame's name holds one).
  std::optional<FrameFailure> failure;
  int framesFetched = 0;     // handed out through getFrame
  int framesUnreadable = 0;  // raw frames that getFrame could not read
  int abortedAt = -1;        // the frame at which the abort query said yes; -1: none
  InterruptCause abortedBy = InterruptCause::abortAfter;  // what asked for it
  FrameSourceKind frameSource = FrameSourceKind::demoClip;
  std::optional<PreloadFigures> preload;  // --preload
  std::u16string numberFormat;            // the one the written files' names were worked out with
  std::u16string folder;                  // the save path's, with its last backslash; may be empty
  std::vector<std::u16string> writtenFiles;  // names in the folder, in frame order
  // Files at this export's names that another program wrote (FrameFileCounts).
  std::vector<std::u16string> filesByAnotherProgram;
  double secondsInEntryPoint = 0;  // wall clock
  double secondsInGetFrame = 0;
  ExportMemory memory;
  // Only the JSON has it: the prose is printed before the contact sheet,
  // which can still change it.
  int exitStatus = 0;
};

// The summary printed after the export, each line ending in a newline.
std::u16string FormatExportSummaryProse(const ExportSummary& summary);

// Why a failed export failed, for its one line on standard error: "the
// export failed: ...; frame 3 of 48, D:\seq\shot_00003.png, is the first
// without a file of this export, ...", as the prose says it.
std::u16string ExportFailureText(const ExportSummary& summary);

// The same as one JSON object in UTF-8, ending in a newline.
std::string FormatExportSummaryJson(const ExportSummary& summary);
