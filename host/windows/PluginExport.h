// One export through the plug-in's output entry point, the editor's side
// of it as the host plays it: the job's callbacks (getFrame, the abort
// query, the progress report) and what they keep while the plug-in runs,
// the frames they hand out (made or read as the plug-in asks for them, or
// all preloaded before), and the time and the process's memory around the
// call. The callbacks take no context argument, so their state is the
// file's own: one export at a time, called on the thread that called the
// plug-in.
#pragma once

#include <string>
#include <vector>

#include "host/core/ExportSummary.h"
#include "host/core/HostArguments.h"
#include "host/core/Interruption.h"
#include "host/core/PreloadedFrames.h"
#include "host/core/RawFrameFile.h"
#include "host/windows/PluginLibrary.h"

// Where getFrame takes the frames from, and when the abort query says yes.
struct FrameSupply {
  int width = 0;
  int height = 0;
  int frameCount = 0;
  const RawFrameFile* rawFrames = nullptr;     // null: the demo clip
  const PreloadedFrames* preloaded = nullptr;  // --preload: all the frames
  int abortAfter = -1;                         // --abort-after; -1: only Ctrl+C
  bool showProgress = true;                    // check's exports run without the bar
};

// What the callbacks saw during the export.
struct CallbackTally {
  std::vector<int> fetchedFrames;   // the frame indexes handed out, ascending, each once
  int framesHandedOut = 0;          // getFrame calls that gave a frame
  int framesUnreadable = 0;         // raw frames that could not be read
  int firstFrameNotDelivered = -1;  // the first index getFrame gave no frame for
  double secondsInGetFrame = 0;
  int abortedAt = -1;  // the frame at which the abort query first said yes
  InterruptCause abortedBy = InterruptCause::abortAfter;  // what asked for it
};

// --preload: frameCount frames of the arguments' size from rawFrames, or
// from the demo clip when it is null, into frames, after checking that they
// fit in memory. kExitSuccess, or the exit status after saying why not and
// what to do instead (advice); kExitInterrupted, saying nothing, when the
// command was asked to stop meanwhile.
int FillPreloadedFrames(const HostArguments& arguments, const RawFrameFile* rawFrames,
                        int frameCount, PreloadedFrames& frames,
                        std::u16string_view advice = kExportPreloadAdvice);

// The plug-in's output entry point over a job of supply's frames to
// savePath: its answer, the time and the memory around it and what the
// callbacks saw go into the summary, and the callbacks' own record into
// tally. The progress bar shows while it runs, and Ctrl+C is answered at the
// plug-in's next abort query.
bool CallOutputEntry(const LoadedPlugin& plugin, const FrameSupply& supply,
                     const std::u16string& savePath, ExportSummary& summary, CallbackTally& tally);
