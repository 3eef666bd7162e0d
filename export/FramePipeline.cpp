#include "export/FramePipeline.h"

#include <algorithm>
#include <new>

#include "encode/ConvertFrameToArgb.h"

namespace {

// Bands of about 32 rows: enough of them for every thread to take some,
// few enough that taking one costs nothing beside converting it.
constexpr int kRowsPerBand = 32;

SlotIndex SlotIndexOf(const FramePipeline* pipeline, const FrameSlot* slot) {
  return {static_cast<int>(slot - pipeline->slots.get())};
}

void Lock(const FramePipeline* pipeline) { pipeline->threads->lock(pipeline->monitor); }
void Unlock(const FramePipeline* pipeline) { pipeline->threads->unlock(pipeline->monitor); }

bool OneAtATime(const FramePipeline* pipeline) {
  return pipeline->mode.frames == FramesRun::oneAtATime;
}

void ConvertBand(const FramePixels& frame, int band) {
  const int firstRow = band * kRowsPerBand;
  const int rows = std::min(kRowsPerBand, frame.height - firstRow);
  const std::size_t firstPixel = static_cast<std::size_t>(firstRow) * frame.width;
  ConvertFrameToArgb(frame.pixels + firstPixel * 4, frame.width, rows, frame.divideRgbByAlpha,
                     frame.buffer + firstPixel);
}

// Carries out one step of the frame order; no lock is held.
FrameSaveOutcome CarryOut(FramePipeline* pipeline, const FrameStep& step) {
  FrameSlot& slot = pipeline->slots[step.slot.value];
  switch (step.kind) {
    case FrameStepKind::convertBand: ConvertBand(pipeline->converting, step.band); return {};
    case FrameStepKind::encode:
      return SaveFrameToTemporaryFile(pipeline->writer, slot.buffer, slot.framePath,
                                      &slot.temporary);
    case FrameStepKind::putInPlace:
      return PutFrameInPlace(&pipeline->writer, &slot.temporary, slot.framePath);
    case FrameStepKind::removeTemporaryFile:
      RemoveTemporaryFrameFile(pipeline->writer, &slot.temporary);
      return {};
  }
  return {};
}

// Carries out a step taken under the lock without it, tells the order
// under the lock again and wakes whoever may now go on: a band matters
// only to the host's thread, once its conversion is done.
void CarryOutTaken(FramePipeline* pipeline, const FrameStep& step) {
  Unlock(pipeline);
  const FrameSaveOutcome outcome = CarryOut(pipeline, step);
  Lock(pipeline);
  FinishFrameStep(&pipeline->order, step, outcome);
  if (step.kind != FrameStepKind::convertBand || !ConversionUnderWay(pipeline->order)) {
    pipeline->threads->wakeAll(pipeline->monitor);
  }
}

// Takes the frame order's steps and carries them out: a worker until every
// frame is done, the host's thread writing one frame at a time until none
// is left for now. Nothing under the lock allocates or throws.
void TakeFrameSteps(FramePipeline* pipeline, bool untilAllFramesDone) {
  Lock(pipeline);
  for (;;) {
    if (const std::optional<FrameStep> step = NextFrameStep(&pipeline->order)) {
      CarryOutTaken(pipeline, *step);
    } else if (untilAllFramesDone && !AllFramesDone(pipeline->order)) {
      pipeline->threads->wait(pipeline->monitor);
    } else {
      break;
    }
  }
  Unlock(pipeline);
}

void RunWorker(void* pipeline) { TakeFrameSteps(static_cast<FramePipeline*>(pipeline), true); }

// Up to `count` slots with a buffer each, as many as memory gives; always
// at least one slot, whose buffer may be null. The number of slots made,
// or none when not even one could be.
std::optional<int> AllocateSlots(FramePipeline* pipeline, int count,
                                 std::optional<std::size_t> frameBytes) {
  pipeline->slots.reset(new (std::nothrow) FrameSlot[static_cast<std::size_t>(count)]);
  if (pipeline->slots == nullptr && count > 1) {
    count = 1;
    pipeline->slots.reset(new (std::nothrow) FrameSlot[1]);
  }
  if (pipeline->slots == nullptr) return std::nullopt;
  if (!frameBytes) return count;
  for (int i = 0; i < count; ++i) {
    void* const buffer = AllocateFrameBuffer(pipeline->writer, *frameBytes);
    if (buffer == nullptr) break;
    pipeline->slots[i].buffer = buffer;
  }
  return count;
}

int BuffersHad(const FramePipeline* pipeline, int slotCount) {
  int count = 0;
  while (count < slotCount && pipeline->slots[count].buffer != nullptr) ++count;
  return count;
}

// Frees the buffers of the slots from `first` on, up to `slotCount`.
void FreeBuffersFrom(FramePipeline* pipeline, int first, int slotCount) {
  for (int i = first; i < slotCount; ++i) {
    if (pipeline->slots[i].buffer != nullptr) {
      FreeFrameBuffer(pipeline->writer, pipeline->slots[i].buffer);
      pipeline->slots[i].buffer = nullptr;
    }
  }
}

// Starts up to `count` workers; as many as the system gives.
void StartWorkers(FramePipeline* pipeline, int count) {
  pipeline->workers.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    void* const worker = StartWorker(*pipeline->threads, i, RunWorker, pipeline);
    if (worker == nullptr) break;
    pipeline->workers.push_back(worker);
  }
}

}  // namespace

FramePipeline::~FramePipeline() {
  if (open) CloseFramePipeline(this);
}

bool OpenFramePipeline(FramePipeline* pipeline, const ExportMachine& machine,
                       FramePipelinePlan plan, int width, int height,
                       std::optional<std::size_t> frameBytes) {
  pipeline->threads = machine.threads;
  pipeline->monitor = machine.threads->createMonitor();
  if (pipeline->monitor == nullptr) return false;
  OpenFrameWriter(&pipeline->writer, *machine.writer, width, height);

  const std::optional<int> slotCount = AllocateSlots(
      pipeline,
      FrameBuffersToAskFor(plan, CanSaveFramesAtOnce(pipeline->writer) && frameBytes.has_value()),
      frameBytes);
  if (!slotCount) {
    CloseFrameWriter(&pipeline->writer);
    machine.threads->destroyMonitor(pipeline->monitor);
    return false;
  }
  const int buffers = BuffersHad(pipeline, *slotCount);
  StartWorkers(pipeline, WorkersToStart(plan, buffers));
  pipeline->mode = ChooseRunMode(
      plan, {.buffers = buffers, .workers = static_cast<int>(pipeline->workers.size())});
  FreeBuffersFrom(pipeline, pipeline->mode.slots, *slotCount);
  // The workers may already be waiting for steps.
  Lock(pipeline);
  StartFrameOrder(&pipeline->order, pipeline->mode.slots);
  Unlock(pipeline);
  pipeline->open = true;
  return true;
}

FrameSlot* TakeFreeSlot(FramePipeline* pipeline) {
  Lock(pipeline);
  std::optional<SlotIndex> slot;
  while (MayFetchMoreFrames(pipeline->order) && !(slot = TakeFreeSlot(&pipeline->order))) {
    pipeline->threads->wait(pipeline->monitor);
  }
  Unlock(pipeline);
  return slot ? &pipeline->slots[slot->value] : nullptr;
}

void ConvertIntoSlot(FramePipeline* pipeline, int frameIndex, FrameSlot* slot,
                     const std::uint16_t* pixels, int width, int height, bool divideRgbByAlpha) {
  auto* const buffer = static_cast<std::uint32_t*>(slot->buffer);
  // Alone, the host's thread converts the frame in one go.
  if (OneAtATime(pipeline) || width <= 0 || height <= 0) {
    ConvertFrameToArgb(pixels, width, height, divideRgbByAlpha, buffer);
    return;
  }
  Lock(pipeline);
  pipeline->converting = {
      .pixels = pixels,
      .buffer = buffer,
      .width = width,
      .height = height,
      .divideRgbByAlpha = divideRgbByAlpha,
  };
  StartConversion(&pipeline->order, frameIndex, SlotIndexOf(pipeline, slot),
                  (height + kRowsPerBand - 1) / kRowsPerBand);
  pipeline->threads->wakeAll(pipeline->monitor);
  while (ConversionUnderWay(pipeline->order)) {
    if (const std::optional<FrameStep> band = NextConversionStep(&pipeline->order)) {
      CarryOutTaken(pipeline, *band);
    } else {
      pipeline->threads->wait(pipeline->monitor);
    }
  }
  pipeline->converting = {};
  Unlock(pipeline);
}

void FailFrameBeforeSubmitting(FramePipeline* pipeline, int frameIndex,
                               const FrameFailure& failure) {
  Lock(pipeline);
  FailFrameBeforeSubmitting(&pipeline->order, frameIndex, failure);
  pipeline->threads->wakeAll(pipeline->monitor);
  Unlock(pipeline);
}

void SubmitFrame(FramePipeline* pipeline, int frameIndex, FrameSlot* slot) {
  Lock(pipeline);
  SubmitFrame(&pipeline->order, frameIndex, SlotIndexOf(pipeline, slot));
  pipeline->threads->wakeAll(pipeline->monitor);
  Unlock(pipeline);
  // One at a time, the host's thread writes the frame itself.
  if (OneAtATime(pipeline)) TakeFrameSteps(pipeline, false);
}

ExportOutcome CloseFramePipeline(FramePipeline* pipeline) {
  Lock(pipeline);
  NoMoreFrames(&pipeline->order);
  pipeline->threads->wakeAll(pipeline->monitor);
  Unlock(pipeline);
  // The workers end once every frame is done; each has deleted the bitmaps
  // it made, so only the buffers and GDI+ remain.
  for (void* const worker : pipeline->workers) pipeline->threads->joinThread(worker);
  pipeline->workers.clear();
  FreeBuffersFrom(pipeline, 0, pipeline->mode.slots);
  CloseFrameWriter(&pipeline->writer);
  pipeline->threads->destroyMonitor(pipeline->monitor);
  pipeline->open = false;
  return OutcomeOfFrames(pipeline->order);
}
