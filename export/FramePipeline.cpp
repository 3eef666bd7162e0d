#include "export/FramePipeline.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "encode/FindPngEncoder.h"
#include "encode/SavePngFrameWith.h"

namespace {

// More threads than this gain nothing on any machine the host runs on, and
// each holds a frame.
constexpr int kMaxEncodingThreads = 64;

// A frame in flight holds its ARGB buffer, and the encoder keeps working
// data of about the same size while it writes the file: two buffers' worth
// of memory for each frame.
constexpr std::uint64_t kBuffersOfMemoryPerFrameInFlight = 2;

int SlotIndexOf(const FramePipeline* pipeline, const FrameSlot* slot) {
  return static_cast<int>(slot - pipeline->slots.get());
}

void NoteFailedFrame(FramePipeline* pipeline, int frameIndex) {
  pipeline->firstFailedFrame = std::min(pipeline->firstFailedFrame, frameIndex);
}

// Encodes the slot's frame into a temporary file; no lock is held.
FrameSaveResult EncodeFrame(const FramePipeline* pipeline, FrameSlot* slot) {
  if (slot->buffer == nullptr) return FrameSaveResult::bufferNotAllocated;
  // Without GDI+ a frame ends where its bitmap would have been made.
  if (!pipeline->gdiplusStarted) return FrameSaveResult::bitmapNotCreated;
  return SaveArgbBufferToTemporaryFile(
      *pipeline->writer, slot->buffer, pipeline->width, pipeline->height, slot->framePath,
      pipeline->encoderFound ? &pipeline->encoder : nullptr, slot->temporaryPath);
}

// Puts the slot back among the frames waiting for a worker, in frame order.
void Requeue(FramePipeline* pipeline, FrameSlot* slot) {
  slot->encoded = false;
  std::deque<int>& queue = pipeline->queuedSlots;
  const auto later = std::find_if(queue.begin(), queue.end(), [&](int queued) {
    return pipeline->slots[queued].frameIndex > slot->frameIndex;
  });
  queue.insert(later, SlotIndexOf(pipeline, slot));
}

// A frame that failed while others were written beside it may have failed
// only because of them: on a disk that fills, their temporary files take
// the room that this one frame would have had. From then on the export
// writes one frame at a time, as the one-frame-at-a-time export does: the
// failed frame and every later frame already encoded are written again, each
// alone, and only a frame that fails alone fails the export. The later
// frames' temporary files go at once; their converted buffers stay. An
// earlier frame that then fails beside others moves the start back to it.
void WriteOneAtATimeFrom(FramePipeline* pipeline, FrameSlot* failed) {
  pipeline->oneAtATime = true;
  pipeline->oneAtATimeFrom = std::min(pipeline->oneAtATimeFrom, failed->frameIndex);
  Requeue(pipeline, failed);
  for (const int slotIndex : pipeline->slotsInFrameOrder) {
    FrameSlot& later = pipeline->slots[slotIndex];
    if (!later.encoded || later.frameIndex < failed->frameIndex) continue;
    if (later.result == FrameSaveResult::saved) {
      RemoveTemporaryFile(*pipeline->writer, later.temporaryPath);
    }
    Requeue(pipeline, &later);
  }
}

// True when the slot's result counts. Once frames are written one at a
// time, a frame encoded beside others counts only if it was saved and
// lies before the frame that started it; any other is written again alone.
bool ResultCounts(const FramePipeline* pipeline, const FrameSlot* slot) {
  if (!pipeline->oneAtATime || slot->encodedAlone) return true;
  return slot->result == FrameSaveResult::saved && slot->frameIndex < pipeline->oneAtATimeFrom;
}

// Records the slot's result, then, unless another thread is at it, puts
// every encoded frame at the head of the frame order in place. The moves
// run without the lock, one thread at a time and in frame order, so the
// last of several frames that share a name is the one that stays. A frame
// that failed beside others, or whose result does not count, waits to be
// written again alone instead.
void FinishFrame(FramePipeline* pipeline, FrameSlot* slot, std::unique_lock<std::mutex>& lock) {
  if (slot->result != FrameSaveResult::saved && !slot->encodedAlone) {
    WriteOneAtATimeFrom(pipeline, slot);
    pipeline->frameQueued.notify_all();
    return;
  }
  if (!ResultCounts(pipeline, slot)) {
    if (slot->result == FrameSaveResult::saved) {
      RemoveTemporaryFile(*pipeline->writer, slot->temporaryPath);
    }
    Requeue(pipeline, slot);
    pipeline->frameQueued.notify_all();
    return;
  }
  slot->encoded = true;
  if (slot->result != FrameSaveResult::saved) NoteFailedFrame(pipeline, slot->frameIndex);
  if (pipeline->committing) return;  // that thread will come to this frame
  pipeline->committing = true;
  while (!pipeline->slotsInFrameOrder.empty() &&
         pipeline->slots[pipeline->slotsInFrameOrder.front()].encoded) {
    const int slotIndex = pipeline->slotsInFrameOrder.front();
    pipeline->slotsInFrameOrder.pop_front();
    FrameSlot& head = pipeline->slots[slotIndex];
    // Every earlier frame is in place exactly when none of them failed.
    const bool saved = head.result == FrameSaveResult::saved;
    const bool putInPlace = saved && head.frameIndex < pipeline->firstFailedFrame;
    lock.unlock();
    bool inPlace = true;
    if (putInPlace) {
      inPlace = PutTemporaryFileInPlace(*pipeline->writer, head.temporaryPath, head.framePath) ==
                FrameSaveResult::saved;
    } else if (saved) {
      RemoveTemporaryFile(*pipeline->writer, head.temporaryPath);
    }
    lock.lock();
    if (!inPlace) NoteFailedFrame(pipeline, head.frameIndex);
    head.encoded = false;
    pipeline->freeSlots.push_back(slotIndex);
    pipeline->slotFreed.notify_one();
  }
  pipeline->committing = false;
  // One at a time, the next frame may start once this one is in place.
  if (pipeline->oneAtATime) pipeline->frameQueued.notify_all();
}

// A worker may take the next waiting frame: any, while frames are written
// at once; afterwards only when nothing else is being written and every
// earlier frame is in place, its move done too.
bool MayStartNextFrame(const FramePipeline* pipeline) {
  if (pipeline->queuedSlots.empty()) return false;
  if (!pipeline->oneAtATime) return true;
  return pipeline->encodesRunning == 0 && !pipeline->committing &&
         pipeline->queuedSlots.front() == pipeline->slotsInFrameOrder.front();
}

void EncodeQueuedFrames(FramePipeline* pipeline) {
  std::unique_lock lock(pipeline->mutex);
  for (;;) {
    pipeline->frameQueued.wait(lock, [&] {
      return MayStartNextFrame(pipeline) ||
             (pipeline->noMoreFrames && pipeline->queuedSlots.empty());
    });
    // Frames queued before a failure or an abort are still written.
    if (pipeline->queuedSlots.empty()) return;
    FrameSlot* const slot = &pipeline->slots[pipeline->queuedSlots.front()];
    pipeline->queuedSlots.pop_front();
    // A frame after a failed one would only be removed again: it is not
    // encoded at all, and leaves no temporary file to remove.
    const bool wanted = slot->frameIndex < pipeline->firstFailedFrame;
    slot->encodedAlone = !wanted || pipeline->oneAtATime;
    ++pipeline->encodesRunning;
    lock.unlock();
    slot->result = wanted ? EncodeFrame(pipeline, slot) : FrameSaveResult::saveFailed;
    lock.lock();
    --pipeline->encodesRunning;
    FinishFrame(pipeline, slot, lock);
  }
}

// Up to `count` slots with a buffer each, as many as memory gives; always
// at least one slot, whose buffer may be null.
bool AllocateSlots(FramePipeline* pipeline, int count, const std::size_t* frameBytes) {
  pipeline->slots.reset(new (std::nothrow) FrameSlot[static_cast<std::size_t>(count)]);
  if (pipeline->slots == nullptr && count > 1) {
    count = 1;
    pipeline->slots.reset(new (std::nothrow) FrameSlot[1]);
  }
  if (pipeline->slots == nullptr) return false;
  pipeline->slotCount = count;
  if (frameBytes == nullptr) return true;
  for (int i = 0; i < count; ++i) {
    void* const buffer = pipeline->writer->allocateFrameBuffer(*frameBytes);
    if (buffer == nullptr) break;
    pipeline->slots[i].buffer = buffer;
  }
  return true;
}

int BuffersHad(const FramePipeline* pipeline) {
  int count = 0;
  while (count < pipeline->slotCount && pipeline->slots[count].buffer != nullptr) ++count;
  return count;
}

// Keeps the first `count` slots (at least one) and frees the buffers of the rest.
void KeepSlots(FramePipeline* pipeline, int count) {
  count = std::max(count, 1);
  for (int i = count; i < pipeline->slotCount; ++i) {
    if (pipeline->slots[i].buffer != nullptr) {
      pipeline->writer->freeFrameBuffer(pipeline->slots[i].buffer);
      pipeline->slots[i].buffer = nullptr;
    }
  }
  pipeline->slotCount = std::min(pipeline->slotCount, count);
}

// Starts up to `count` workers; as many as the system gives.
void StartWorkers(FramePipeline* pipeline, int count) {
  try {
    pipeline->workers.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) pipeline->workers.emplace_back(EncodeQueuedFrames, pipeline);
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

FramePipelinePlan PlanFramePipeline(int coreCount, std::uint64_t availableMemoryBytes,
                                    std::size_t frameBytes, int frameCount) {
  const int threads = std::min({coreCount, kMaxEncodingThreads, frameCount});
  if (threads < 2 || frameBytes == 0) return {1, 1};
  const std::uint64_t framesByMemory =
      availableMemoryBytes / 2 / (kBuffersOfMemoryPerFrameInFlight * frameBytes);
  const int framesWanted = std::min(threads + (threads + 3) / 4, frameCount);
  const int frames = static_cast<int>(
      std::min<std::uint64_t>(framesByMemory, static_cast<std::uint64_t>(framesWanted)));
  if (frames < 2) return {1, 1};
  return {std::min(threads, frames), frames};
}

bool OpenFramePipeline(FramePipeline* pipeline, const FrameWriterPlatform& writer,
                       FramePipelinePlan plan, int width, int height,
                       const std::size_t* frameBytes) {
  pipeline->writer = &writer;
  pipeline->width = width;
  pipeline->height = height;
  pipeline->gdiplusStarted = writer.startGdiplus(&pipeline->gdiplusToken);
  pipeline->encoderFound = pipeline->gdiplusStarted && FindPngEncoder(writer, &pipeline->encoder);

  // Frames in parallel need GDI+, its encoder and two buffers at least.
  const bool parallel =
      plan.encodingThreads >= 2 && pipeline->encoderFound && frameBytes != nullptr;
  if (!AllocateSlots(pipeline, parallel ? plan.framesInFlight : 1, frameBytes)) {
    if (pipeline->gdiplusStarted) writer.shutdownGdiplus(pipeline->gdiplusToken);
    return false;
  }
  const int buffers = BuffersHad(pipeline);
  if (parallel && buffers >= 2) {
    KeepSlots(pipeline, buffers);
    StartWorkers(pipeline, std::min(plan.encodingThreads, buffers));
  }
  if (pipeline->workers.empty()) KeepSlots(pipeline, 1);

  pipeline->freeSlots.reserve(static_cast<std::size_t>(pipeline->slotCount));
  for (int i = pipeline->slotCount - 1; i >= 0; --i) pipeline->freeSlots.push_back(i);
  return true;
}

FrameSlot* TakeFreeSlot(FramePipeline* pipeline) {
  std::unique_lock lock(pipeline->mutex);
  pipeline->slotFreed.wait(lock, [&] {
    return !pipeline->freeSlots.empty() || pipeline->firstFailedFrame != kNoFrameFailed;
  });
  if (pipeline->firstFailedFrame != kNoFrameFailed) return nullptr;
  FrameSlot* const slot = &pipeline->slots[pipeline->freeSlots.back()];
  pipeline->freeSlots.pop_back();
  return slot;
}

void ReturnUnusedSlot(FramePipeline* pipeline, FrameSlot* slot) {
  const std::lock_guard lock(pipeline->mutex);
  pipeline->freeSlots.push_back(SlotIndexOf(pipeline, slot));
}

void FailFrameBeforeSubmitting(FramePipeline* pipeline, FrameSlot* slot, int frameIndex) {
  const std::lock_guard lock(pipeline->mutex);
  NoteFailedFrame(pipeline, frameIndex);
  pipeline->freeSlots.push_back(SlotIndexOf(pipeline, slot));
}

void SubmitFrame(FramePipeline* pipeline, FrameSlot* slot, int frameIndex) {
  slot->frameIndex = frameIndex;
  slot->encoded = false;
  const int slotIndex = SlotIndexOf(pipeline, slot);
  const bool onThisThread = pipeline->workers.empty();
  {
    const std::lock_guard lock(pipeline->mutex);
    pipeline->slotsInFrameOrder.push_back(slotIndex);
    if (!onThisThread) pipeline->queuedSlots.push_back(slotIndex);
  }
  if (!onThisThread) {
    pipeline->frameQueued.notify_one();
    return;
  }
  // Without workers the host's thread writes the frame itself.
  slot->encodedAlone = true;
  slot->result = EncodeFrame(pipeline, slot);
  std::unique_lock lock(pipeline->mutex);
  FinishFrame(pipeline, slot, lock);
}

bool CloseFramePipeline(FramePipeline* pipeline) {
  {
    const std::lock_guard lock(pipeline->mutex);
    pipeline->noMoreFrames = true;
  }
  pipeline->frameQueued.notify_all();
  // The workers put every frame in place or remove it before they end, and
  // each deletes the bitmaps it made: only the buffers and GDI+ remain.
  for (std::thread& worker : pipeline->workers) worker.join();
  pipeline->workers.clear();
  for (int i = 0; i < pipeline->slotCount; ++i) {
    if (pipeline->slots[i].buffer != nullptr)
      pipeline->writer->freeFrameBuffer(pipeline->slots[i].buffer);
    pipeline->slots[i].buffer = nullptr;
  }
  if (pipeline->gdiplusStarted) pipeline->writer->shutdownGdiplus(pipeline->gdiplusToken);
  return pipeline->firstFailedFrame == kNoFrameFailed;
}
