// The frames of an export on their way from the host's thread to their
// files: each frame is converted into an ARGB buffer of its own on the
// host's thread, encoded and saved to a temporary file on a worker thread
// (or on the host's thread, when the export runs one frame at a time), and
// moved under its own name in frame order.
//
// A frame is put in place only while no earlier frame has failed, so the
// folder ends exactly as a one-frame-at-a-time export leaves it: after a
// failure at frame k it holds frames 0 to k - 1 of this export, and nothing
// of the frames after k; frames that share one name end with the last one.
// A frame that fails while others are written beside it is written again
// alone, and the export goes on one frame at a time: on a disk that fills,
// the frames in flight would otherwise take the room a lone frame has.
#pragma once

#include <climits>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "encode/FrameWriterPlatform.h"
#include "encode/SavePngFrame.h"
#include "encode/TemporaryFramePath.h"
#include "export/SavePathParts.h"

struct FramePipelinePlan {
  int encodingThreads;  // below 2: the frames are written one at a time on the host's thread
  int framesInFlight;  // converted frames held at once, waiting, encoding or waiting for their turn
};

// How many threads encode and how many frames may be in flight for a job
// of `frameCount` frames of `frameBytes` bytes of ARGB: a thread per core,
// a few frames more than threads so that a thread that finishes finds the
// next frame waiting, and never more than half the available memory.
FramePipelinePlan PlanFramePipeline(int coreCount, std::uint64_t availableMemoryBytes,
                                    std::size_t frameBytes, int frameCount);

// One frame between the host's thread and its file.
struct FrameSlot {
  void* buffer = nullptr;  // the converted frame; null when no buffer could be had
  int frameIndex = -1;
  bool encoded = false;       // the result below is in and counts
  bool encodedAlone = false;  // no other frame was being written meanwhile
  FrameSaveResult result = FrameSaveResult::saved;
  char16_t framePath[kSavePathCapacity] = {};
  char16_t temporaryPath[kTemporaryPathCapacity] = {};
};

inline constexpr int kNoFrameFailed = INT_MAX;

struct FramePipeline {
  const FrameWriterPlatform* writer = nullptr;
  int width = 0;
  int height = 0;
  bool gdiplusStarted = false;
  std::uintptr_t gdiplusToken = 0;
  bool encoderFound = false;
  EncoderClsid encoder{};
  std::unique_ptr<FrameSlot[]> slots;
  int slotCount = 0;
  std::vector<std::thread> workers;  // none: frames are encoded on the host's thread

  std::mutex mutex;                     // guards everything below
  std::condition_variable frameQueued;  // workers wait for a frame or the end
  std::condition_variable slotFreed;    // the host's thread waits for a free slot
  std::vector<int> freeSlots;
  std::deque<int> queuedSlots;        // waiting for a worker, in frame order
  std::deque<int> slotsInFrameOrder;  // submitted and not yet put in place or removed
  bool committing = false;            // a thread is putting frames in place
  bool noMoreFrames = false;
  // After a frame failed while others were written beside it, frames are
  // written one at a time from that frame on (see FramePipeline.cpp).
  bool oneAtATime = false;
  int oneAtATimeFrom = kNoFrameFailed;
  int encodesRunning = 0;
  int firstFailedFrame = kNoFrameFailed;
};

// Starts GDI+, looks up the PNG encoder and gets the buffers and threads
// that `plan` asks for, or as many as can be had. Whatever is missing
// leaves the frames to be written one at a time, where a missing buffer,
// GDI+ or encoder fails the first frame as it would fail any frame.
// `frameBytes` is null when the frame has too many bytes for one buffer.
// False only when not even one frame's bookkeeping could be had.
bool OpenFramePipeline(FramePipeline* pipeline, const FrameWriterPlatform& writer,
                       FramePipelinePlan plan, int width, int height,
                       const std::size_t* frameBytes);

// A free slot for the next frame, waiting while every slot is in flight;
// null once a frame has failed, so that nothing more is fetched.
FrameSlot* TakeFreeSlot(FramePipeline* pipeline);

// Gives back a slot that was taken for a frame the user aborted.
void ReturnUnusedSlot(FramePipeline* pipeline, FrameSlot* slot);

// Frame `frameIndex` failed before it was submitted (no pixels, no usable
// name): nothing more is fetched, and no later frame is put in place.
void FailFrameBeforeSubmitting(FramePipeline* pipeline, FrameSlot* slot, int frameIndex);

// Hands over frame `frameIndex`, converted into the slot's buffer, with its
// path in the slot. Without workers it is written before this returns.
void SubmitFrame(FramePipeline* pipeline, FrameSlot* slot, int frameIndex);

// Waits until every submitted frame is in place or removed, then releases
// threads, buffers and GDI+. True when no frame failed.
bool CloseFramePipeline(FramePipeline* pipeline);
