// The editor's side of one export, as the host plays it: the job's
// callbacks (getFrame, the abort query, the progress report) and what they
// keep while the plug-in runs. The callbacks take no context argument, so
// their state is the file's own: one export at a time, called on the thread
// that called the plug-in.
#pragma once

#include <vector>

#include "host/PreloadedFrames.h"
#include "host/RawFrameFile.h"
#include "plugin/OutputJob.h"

// Where getFrame takes the frames from, and when the abort query says yes.
struct FrameSupply {
  int width = 0;
  int height = 0;
  int frameCount = 0;
  const RawFrameFile* rawFrames = nullptr;     // null: the demo clip
  const PreloadedFrames* preloaded = nullptr;  // --preload: all the frames
  int abortAfter = -1;                         // --abort-after; -1: only Ctrl+C
};

// What the callbacks saw during the export.
struct CallbackTally {
  std::vector<int> fetchedFrames;  // the frame indexes handed out, ascending, each once
  int framesHandedOut = 0;         // getFrame calls that gave a frame
  int framesUnreadable = 0;        // raw frames that could not be read
  double secondsInGetFrame = 0;
  int abortedAt = -1;  // the frame at which the abort query first said yes
  bool abortedByCtrlC = false;
};

// Sets the callbacks up for an export from supply and puts them in the job.
void PrepareExportCallbacks(const FrameSupply& supply, OutputJob& job);

// Right before the output entry point: the progress bar's clock starts, and
// Ctrl+C is from now on answered at the plug-in's next abort query.
void StartExportCallbacks();

// Right after it: Ctrl+C ends the host again and the progress bar shows its
// last state. What the callbacks saw.
CallbackTally FinishExportCallbacks();
