#include "export/FramePipeline.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "encode/ConvertFrameToArgb.h"
#include "encode/FindPngEncoder.h"
#include "encode/SavePngFrameWith.h"
#include "export/FramePathOfIndex.h"
#include "settings/BoundedText.h"
#include "settings/ExportSettings.h"

namespace {

// More threads than this gain nothing on any machine the host runs on, and
// each holds a frame.
constexpr int kMaxEncodingThreads = 64;

// A frame in flight holds its ARGB buffer, and the encoder keeps working
// data of about the same size while it writes the file.
constexpr std::uint64_t kMemoryPerFramePerBufferByte = 2;

// One converted frame on its way to a file. The buffers are allocated once
// per export and reused: a reused buffer is written whole by the next
// frame's conversion, and is already paged in.
struct FrameSlot {
  void* buffer = nullptr;
  char16_t path[kSavePathCapacity] = {};
};

struct Pipeline {
  const FrameWriterPlatform* writer = nullptr;
  int width = 0;
  int height = 0;
  EncoderClsid encoder{};
  std::vector<FrameSlot> slots;

  std::mutex mutex;
  std::condition_variable frameQueued;  // workers wait for a frame or the end
  std::condition_variable slotFreed;    // the host waits for a free buffer
  std::vector<int> freeSlots;           // guarded by mutex, as are the rest
  std::deque<int> queuedSlots;          // converted frames in frame order
  bool noMoreFrames = false;
  bool frameFailed = false;
};

void EncodeQueuedFrames(Pipeline* pipeline) {
  std::unique_lock lock(pipeline->mutex);
  for (;;) {
    pipeline->frameQueued.wait(
        lock, [&] { return !pipeline->queuedSlots.empty() || pipeline->noMoreFrames; });
    // Frames queued before a failure or an abort are still written.
    if (pipeline->queuedSlots.empty()) return;
    const int slotIndex = pipeline->queuedSlots.front();
    pipeline->queuedSlots.pop_front();
    lock.unlock();

    FrameSlot& slot = pipeline->slots[slotIndex];
    const FrameSaveResult result =
        SaveArgbBufferWith(*pipeline->writer, slot.buffer, pipeline->width, pipeline->height,
                           slot.path, &pipeline->encoder);

    lock.lock();
    if (result != FrameSaveResult::saved) pipeline->frameFailed = true;
    pipeline->freeSlots.push_back(slotIndex);
    pipeline->slotFreed.notify_one();
  }
}

// A free slot for the next frame, waiting while every buffer is in flight;
// -1 once a frame has failed, so that nothing more is fetched.
int TakeFreeSlot(Pipeline* pipeline) {
  std::unique_lock lock(pipeline->mutex);
  pipeline->slotFreed.wait(
      lock, [&] { return !pipeline->freeSlots.empty() || pipeline->frameFailed; });
  if (pipeline->frameFailed) return -1;
  const int slotIndex = pipeline->freeSlots.back();
  pipeline->freeSlots.pop_back();
  return slotIndex;
}

void QueueFrame(Pipeline* pipeline, int slotIndex) {
  {
    const std::lock_guard lock(pipeline->mutex);
    pipeline->queuedSlots.push_back(slotIndex);
  }
  pipeline->frameQueued.notify_one();
}

void MarkFrameFailed(Pipeline* pipeline) {
  const std::lock_guard lock(pipeline->mutex);
  pipeline->frameFailed = true;
}

// The frame loop on the host's thread. The callbacks come in the order of
// the one-frame-at-a-time export; the pixels are converted before the host
// is called again, since they are valid only until then.
void FetchAndConvertFrames(const OutputJob* job, SavePathParts* parts, Pipeline* pipeline) {
  const int frameCount = job->frameCount;
  for (int i = 0; i < frameCount; ++i) {
    const int slotIndex = TakeFreeSlot(pipeline);
    if (slotIndex < 0) return;
    job->reportProgress(i, frameCount);
    if (job->isAborted()) return;
    const void* const pixels = job->getFrame(i, kFrameFormatHf64);
    if (pixels == nullptr || !ComposePathOfFrame(parts, i)) {
      MarkFrameFailed(pipeline);
      return;
    }
    FrameSlot& slot = pipeline->slots[slotIndex];
    ConvertFrameToArgb(static_cast<const std::uint16_t*>(pixels), job->width, job->height,
                       exportSettings.divideRgbByAlpha, static_cast<std::uint32_t*>(slot.buffer));
    BoundedCopy(slot.path, kSavePathCapacity, parts->path);
    QueueFrame(pipeline, slotIndex);
  }
}

void FreeBuffers(Pipeline* pipeline) {
  for (FrameSlot& slot : pipeline->slots) {
    if (slot.buffer != nullptr) pipeline->writer->freeFrameBuffer(slot.buffer);
  }
}

// Buffers for up to `count` frames; fewer when memory runs out first.
bool AllocateSlots(Pipeline* pipeline, std::size_t frameBytes, int count) {
  try {
    pipeline->slots.resize(static_cast<std::size_t>(count));
    pipeline->freeSlots.reserve(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int i = 0; i < count; ++i) {
    void* const buffer = pipeline->writer->allocateFrameBuffer(frameBytes);
    if (buffer == nullptr) break;
    pipeline->slots[static_cast<std::size_t>(i)].buffer = buffer;
    pipeline->freeSlots.push_back(i);
  }
  return pipeline->freeSlots.size() >= 2;
}

// Starts up to `count` workers; as many as the system gives.
void StartWorkers(Pipeline* pipeline, int count, std::vector<std::thread>* workers) {
  try {
    workers->reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) workers->emplace_back(EncodeQueuedFrames, pipeline);
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
}

void StopWorkers(Pipeline* pipeline, std::vector<std::thread>* workers) {
  {
    const std::lock_guard lock(pipeline->mutex);
    pipeline->noMoreFrames = true;
  }
  pipeline->frameQueued.notify_all();
  for (std::thread& worker : *workers) worker.join();
}

}  // namespace

FramePipelinePlan PlanFramePipeline(int coreCount, std::uint64_t availableMemoryBytes,
                                    std::size_t frameBytes, int frameCount) {
  const int threads = std::min({coreCount, kMaxEncodingThreads, frameCount});
  if (threads < 2 || frameBytes == 0) return {1, 1};
  const std::uint64_t framesByMemory =
      availableMemoryBytes / 2 / (kMemoryPerFramePerBufferByte * frameBytes);
  const int framesWanted = std::min(threads + (threads + 3) / 4, frameCount);
  const int frames = static_cast<int>(
      std::min<std::uint64_t>(framesByMemory, static_cast<std::uint64_t>(framesWanted)));
  if (frames < 2) return {1, 1};
  return {std::min(threads, frames), frames};
}

FramePipelineOutcome RunFramePipeline(const OutputJob* job, SavePathParts* parts,
                                      const ExportMachine& machine, FramePipelinePlan plan,
                                      std::size_t frameBytes) {
  const FrameWriterPlatform& writer = *machine.writer;
  Pipeline pipeline;
  pipeline.writer = &writer;
  pipeline.width = job->width;
  pipeline.height = job->height;

  // Anything missing here is left for the one-frame-at-a-time export, which
  // then ends the job exactly as it would have ended anyway.
  std::uintptr_t token = 0;
  if (!writer.startGdiplus(&token)) return FramePipelineOutcome::notStarted;
  std::vector<std::thread> workers;
  if (FindPngEncoder(writer, &pipeline.encoder) &&
      AllocateSlots(&pipeline, frameBytes, plan.framesInFlight)) {
    StartWorkers(&pipeline,
                 std::min(plan.encodingThreads, static_cast<int>(pipeline.freeSlots.size())),
                 &workers);
  }
  if (workers.empty()) {
    FreeBuffers(&pipeline);
    writer.shutdownGdiplus(token);
    return FramePipelineOutcome::notStarted;
  }

  FetchAndConvertFrames(job, parts, &pipeline);

  // Every bitmap is deleted by the worker that made it, so once the workers
  // are joined only the buffers and GDI+ itself remain.
  StopWorkers(&pipeline, &workers);
  FreeBuffers(&pipeline);
  writer.shutdownGdiplus(token);
  return pipeline.frameFailed ? FramePipelineOutcome::frameFailed
                              : FramePipelineOutcome::finished;
}
