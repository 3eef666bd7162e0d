#include "export/FrameOrder.h"

#include <algorithm>

namespace {

FrameInOrder* FindFrame(FrameOrder* order, int frameIndex) {
  return &*std::find_if(order->frames.begin(), order->frames.end(),
                        [&](const FrameInOrder& frame) { return frame.index == frameIndex; });
}

bool IsPastFailedFrame(const FrameOrder& order, int frameIndex) {
  return order.firstFailedFrame && frameIndex > *order.firstFailedFrame;
}

bool StepUnderWay(const FrameOrder& order) {
  return std::any_of(order.frames.begin(), order.frames.end(), [](const FrameInOrder& frame) {
    return frame.state == FrameState::encoding || frame.state == FrameState::movingIntoPlace ||
           frame.state == FrameState::removing;
  });
}

// No frame after the failed one is put in place: those still waiting are
// not encoded at all, and the temporary files of those saved go. The
// lowest-numbered failure is the export's.
void NoteFailedFrame(FrameOrder* order, int frameIndex, const FrameFailure& failure) {
  if (!order->firstFailedFrame || frameIndex < *order->firstFailedFrame) {
    order->firstFailedFrame = frameIndex;
    order->firstFailure = failure;
  }
  for (FrameInOrder& frame : order->frames) {
    if (!IsPastFailedFrame(*order, frame.index)) continue;
    if (frame.state == FrameState::waiting) frame.state = FrameState::done;
    if (frame.state == FrameState::saved) frame.state = FrameState::unwanted;
  }
}

// The frame failed beside others: it and every later frame saved beside
// others are written again, one at a time. An earlier frame that then
// fails beside others moves the start back to it.
void WriteOneAtATimeFrom(FrameOrder* order, FrameInOrder* failed) {
  order->oneAtATimeFrom = std::min(order->oneAtATimeFrom.value_or(failed->index), failed->index);
  failed->state = FrameState::waiting;
  for (FrameInOrder& frame : order->frames) {
    if (frame.index > failed->index && frame.state == FrameState::saved) {
      frame.state = FrameState::unwanted;
    }
  }
}

void FinishEncoding(FrameOrder* order, FrameInOrder* frame, const FrameSaveOutcome& outcome) {
  const bool saved = outcome.result == FrameSaveResult::saved;
  if (IsPastFailedFrame(*order, frame->index)) {
    frame->state = saved ? FrameState::unwanted : FrameState::done;
  } else if (!frame->alone && !saved) {
    WriteOneAtATimeFrom(order, frame);
  } else if (!frame->alone && order->oneAtATimeFrom && frame->index > *order->oneAtATimeFrom) {
    // Saved beside others after the start of one at a time: it counts
    // only written alone.
    frame->state = FrameState::unwanted;
  } else if (saved) {
    frame->state = FrameState::saved;
  } else {
    frame->state = FrameState::done;
    NoteFailedFrame(order, frame->index, FailureOfFrameSave(outcome));
  }
}

void FinishMove(FrameOrder* order, FrameInOrder* frame, const FrameSaveOutcome& outcome) {
  frame->state = FrameState::done;
  if (outcome.result != FrameSaveResult::saved) {
    NoteFailedFrame(order, frame->index, FailureOfFrameSave(outcome));
  }
}

// A frame whose temporary file is gone is written again, unless no file of
// it can be put in place any more.
void FinishRemoval(const FrameOrder& order, FrameInOrder* frame) {
  frame->state = IsPastFailedFrame(order, frame->index) ? FrameState::done : FrameState::waiting;
}

// Done frames at the head of the order give their slots back.
void RetireDoneFrames(FrameOrder* order) {
  auto& frames = order->frames;
  auto firstLeft = frames.begin();
  while (firstLeft != frames.end() && firstLeft->state == FrameState::done) {
    order->freeSlots.push_back(firstLeft->slot);
    ++firstLeft;
  }
  frames.erase(frames.begin(), firstLeft);
}

FrameStep Begin(FrameInOrder* frame, FrameState state, FrameStepKind kind) {
  frame->state = state;
  return {kind, frame->index, frame->slot};
}

void FinishBand(FrameOrder* order) { ++order->conversion.bandsDone; }

}  // namespace

void StartFrameOrder(FrameOrder* order, int slotCount) {
  *order = FrameOrder{};
  // A frame holds its slot from its submission to its end, so neither list
  // ever holds more than the slots.
  order->frames.reserve(static_cast<std::size_t>(slotCount));
  order->freeSlots.reserve(static_cast<std::size_t>(slotCount));
  for (int slot = slotCount - 1; slot >= 0; --slot) order->freeSlots.push_back({slot});
}

bool MayFetchMoreFrames(const FrameOrder& order) { return !order.firstFailedFrame; }

std::optional<SlotIndex> TakeFreeSlot(FrameOrder* order) {
  if (order->freeSlots.empty()) return std::nullopt;
  const SlotIndex slot = order->freeSlots.back();
  order->freeSlots.pop_back();
  return slot;
}

void StartConversion(FrameOrder* order, int frameIndex, SlotIndex slot, int bands) {
  order->conversion = {.frameIndex = frameIndex, .slot = slot, .bands = bands};
}

bool ConversionUnderWay(const FrameOrder& order) {
  return order.conversion.bandsDone < order.conversion.bands;
}

std::optional<FrameStep> NextConversionStep(FrameOrder* order) {
  ConversionInOrder& conversion = order->conversion;
  if (conversion.bandsTaken == conversion.bands) return std::nullopt;
  return FrameStep{FrameStepKind::convertBand, conversion.frameIndex, conversion.slot,
                   conversion.bandsTaken++};
}

void FailFrameBeforeSubmitting(FrameOrder* order, int frameIndex, const FrameFailure& failure) {
  NoteFailedFrame(order, frameIndex, failure);
}

void SubmitFrame(FrameOrder* order, int frameIndex, SlotIndex slot) {
  // A frame fetched while an earlier one failed would only be removed again.
  if (IsPastFailedFrame(*order, frameIndex)) return;
  order->frames.push_back({.index = frameIndex, .slot = slot, .state = FrameState::waiting});
}

void NoMoreFrames(FrameOrder* order) { order->noMoreFrames = true; }

std::optional<FrameStep> NextFrameStep(FrameOrder* order) {
  // The host's thread waits for its conversion, and fetches nothing meanwhile.
  if (const std::optional<FrameStep> band = NextConversionStep(order)) return band;
  auto& frames = order->frames;
  // Unwanted temporary files go first: a frame written alone needs the
  // room that they take.
  const auto unwanted = std::find_if(frames.begin(), frames.end(), [](const FrameInOrder& frame) {
    return frame.state == FrameState::unwanted;
  });
  if (unwanted != frames.end()) {
    return Begin(&*unwanted, FrameState::removing, FrameStepKind::removeTemporaryFile);
  }
  // Only the head moves, so moves run one at a time and in frame order, and
  // the last of several frames that share a name is the one that stays.
  if (!frames.empty() && frames.front().state == FrameState::saved) {
    return Begin(&frames.front(), FrameState::movingIntoPlace, FrameStepKind::putInPlace);
  }
  const auto waiting = std::find_if(frames.begin(), frames.end(), [](const FrameInOrder& frame) {
    return frame.state == FrameState::waiting;
  });
  if (waiting == frames.end()) return std::nullopt;
  // One at a time, a frame starts once every earlier frame is in place and
  // nothing else is under way, its room freed too.
  if (order->oneAtATimeFrom && StepUnderWay(*order)) return std::nullopt;
  waiting->alone = order->oneAtATimeFrom.has_value();
  return Begin(&*waiting, FrameState::encoding, FrameStepKind::encode);
}

void FinishFrameStep(FrameOrder* order, const FrameStep& step, const FrameSaveOutcome& outcome) {
  switch (step.kind) {
    case FrameStepKind::convertBand: FinishBand(order); return;  // no frame of the order yet
    case FrameStepKind::encode:
      FinishEncoding(order, FindFrame(order, step.frameIndex), outcome);
      break;
    case FrameStepKind::putInPlace:
      FinishMove(order, FindFrame(order, step.frameIndex), outcome);
      break;
    case FrameStepKind::removeTemporaryFile:
      FinishRemoval(*order, FindFrame(order, step.frameIndex));
      break;
  }
  RetireDoneFrames(order);
}

bool AllFramesDone(const FrameOrder& order) { return order.noMoreFrames && order.frames.empty(); }

ExportOutcome OutcomeOfFrames(const FrameOrder& order) {
  if (!order.firstFailedFrame) return {};
  return FailedExport(order.firstFailedFrame, order.firstFailure);
}
