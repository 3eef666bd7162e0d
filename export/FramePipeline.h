// The threads of an export. The host's thread converts each frame into a
// slot of its own and submits it; worker threads take the frame order's
// steps (convert a band, encode, put in place, remove) and carry them out
// outside the lock. When the export runs one frame at a time there are no
// workers: the host's thread carries out each frame's steps before it
// fetches the next. How it runs is the plan's (FramePipelinePlan.h), and
// which step comes when is the frame order's (FrameOrder.h): this only
// locks, waits and carries out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "encode/FrameWriter.h"
#include "export/ExportMachine.h"
#include "export/FrameOrder.h"
#include "export/FramePipelinePlan.h"
#include "naming/SavePathParts.h"

// One frame between the host's thread and its file.
struct FrameSlot {
  void* buffer = nullptr;  // the converted frame; null when no buffer could be had
  char16_t framePath[kSavePathCapacity] = {};
  TemporaryFrameFile temporary;
};

// The host's pixels of the frame being converted, which its bands read.
struct FramePixels {
  const std::uint16_t* pixels = nullptr;
  std::uint32_t* buffer = nullptr;
  int width = 0;
  int height = 0;
  bool divideRgbByAlpha = false;
};

// Opened, used and closed through the functions below, and only through
// them: its fields are the pipeline's own.
struct FramePipeline {
  FramePipeline() = default;
  FramePipeline(const FramePipeline&) = delete;
  FramePipeline& operator=(const FramePipeline&) = delete;
  // Closes a pipeline still open, so that an exception from a host
  // callback leaves no worker behind: the frames submitted are written.
  ~FramePipeline();

  bool open = false;
  RunMode mode = {FramesRun::oneAtATime, 1};
  FrameWriter writer;
  const WorkerThreads* threads = nullptr;
  void* monitor = nullptr;  // the lock over `order`, and what the threads wait on
  FrameOrder order;
  FramePixels converting;  // set before the order hands out its bands
  std::unique_ptr<FrameSlot[]> slots;
  std::vector<void*> workers;
};

// Opens the frame writer and gets the buffers and threads that `plan`
// asks for, or as many as can be had. Whatever is missing leaves the
// frames to be written one at a time, where a missing buffer, GDI+ or
// encoder fails the first frame as it would fail any frame. `frameBytes`
// is none when the frame has too many bytes for one buffer. False only
// when not even one frame's bookkeeping could be had.
bool OpenFramePipeline(FramePipeline* pipeline, const ExportMachine& machine,
                       FramePipelinePlan plan, int width, int height,
                       std::optional<std::size_t> frameBytes);

// A free slot for the next frame, waiting while every slot is in flight;
// null once a frame has failed, so that nothing more is fetched. A slot
// taken and not submitted (the user aborted) needs no giving back: the
// frame loop ends there.
FrameSlot* TakeFreeSlot(FramePipeline* pipeline);

// Converts the host's HF64 pixels of frame `frameIndex` into the slot's
// buffer before the host is called again. Idle workers take bands of rows
// beside the host's thread, so that the first frames of an export, when
// every worker waits for one, start without waiting for one conversion
// after another.
void ConvertIntoSlot(FramePipeline* pipeline, int frameIndex, FrameSlot* slot,
                     const std::uint16_t* pixels, int width, int height, bool divideRgbByAlpha);

// Frame `frameIndex` failed before it was submitted (no pixels, no usable
// name) for `failure`: nothing more is fetched, and no later frame is put
// in place.
void FailFrameBeforeSubmitting(FramePipeline* pipeline, int frameIndex,
                               const FrameFailure& failure);

// Hands over frame `frameIndex`, converted into the slot's buffer, with its
// path in the slot. One frame at a time, it is written before this returns.
void SubmitFrame(FramePipeline* pipeline, int frameIndex, FrameSlot* slot);

// Waits until every submitted frame is in place or done with, then lets
// the threads go and releases the buffers and the frame writer. Succeeded
// when no frame failed; otherwise failed at the lowest-numbered frame that
// failed, with its reason.
ExportOutcome CloseFramePipeline(FramePipeline* pipeline);
