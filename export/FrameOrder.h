// The order in which the frames of an export reach their files, as plain
// logic with no threads and no I/O: told what happened, it answers what to
// do next. The frame pipeline's threads only carry its answers out.
//
// Frames are encoded at once, each into a temporary file of its own, but
// put in place in frame order and only while no earlier frame has failed,
// so that the folder ends exactly as a one-frame-at-a-time export leaves
// it: after a failure at frame k it holds frames 0 to k - 1 of this export
// and nothing of the frames after k, and frames that share one name end
// with the last one.
//
// A frame that fails while others are written beside it may have failed
// only because of them: on a disk that fills, their temporary files take
// the room that it would have had alone. It is written again alone, and
// from then on the export goes one frame at a time, as the one-frame-at-a-
// time export does; every later frame encoded beside others is removed and
// written again alone too. Only a frame that fails alone fails the export,
// and the reason of that attempt alone is the export's.
//
// The host's thread converts each frame into its slot in bands of rows
// before it calls the host again; idle threads take bands beside it, and
// every thread takes a band before any other step, since the host's thread
// waits for them and, while it waits, fetches no frame for the others.
#pragma once

#include <optional>
#include <vector>

#include "encode/FrameSaveResult.h"
#include "export/ExportOutcome.h"

// Which of the pipeline's slots holds a frame: a type of its own, so that
// it is never taken for a frame index.
struct SlotIndex {
  int value;
  bool operator==(const SlotIndex&) const = default;
};

enum class FrameStepKind {
  convertBand,          // convert one band of rows of the frame being converted
  encode,               // encode the frame into a new temporary file
  putInPlace,           // move its temporary file over the frame's name
  removeTemporaryFile,  // its temporary file is not wanted
};

// One thing to do to one frame, whose converted pixels, name and temporary
// file are in `slot`.
struct FrameStep {
  FrameStepKind kind;
  int frameIndex;
  SlotIndex slot;
  int band = 0;  // of a band's conversion: which band, from the top
  bool operator==(const FrameStep&) const = default;
};

enum class FrameState {
  waiting,          // to be encoded
  encoding,         // being encoded; see `alone`
  saved,            // its temporary file waits for the frames before it
  movingIntoPlace,  // being put in place
  unwanted,         // its temporary file is to be removed
  removing,         // its temporary file is being removed
  done,             // in place, or failed: no file of it will be put in place
};

struct FrameInOrder {
  int index;
  SlotIndex slot;
  FrameState state;
  bool alone = false;  // it is being encoded while no other frame is written
};

// The frame that the host's thread is converting into its slot.
struct ConversionInOrder {
  int frameIndex = 0;
  SlotIndex slot = {0};
  int bands = 0;
  int bandsTaken = 0;
  int bandsDone = 0;  // all `bands`: no conversion is under way
};

struct FrameOrder {
  std::vector<SlotIndex> freeSlots;
  std::vector<FrameInOrder> frames;  // submitted and not yet done, in frame order
  // From this frame on, frames are written one at a time.
  std::optional<int> oneAtATimeFrom;
  std::optional<int> firstFailedFrame;
  FrameFailure firstFailure;  // why firstFailedFrame failed
  bool noMoreFrames = false;
  ConversionInOrder conversion;
};

// An order for `slotCount` frames in flight at once. Allocates; nothing
// after it does.
void StartFrameOrder(FrameOrder* order, int slotCount);

// The host's thread asks whether it may fetch another frame: not once a
// frame has failed, so that nothing more is fetched...
bool MayFetchMoreFrames(const FrameOrder& order);

// ...and for a slot to convert it into: a free slot, or none while every
// slot is in flight (wait, and ask again).
std::optional<SlotIndex> TakeFreeSlot(FrameOrder* order);

// The host's thread converts frame `frameIndex` into `slot` in `bands`
// bands of rows (at least one), taking them itself and leaving them to any
// thread that is idle; it goes on once none is under way.
void StartConversion(FrameOrder* order, int frameIndex, SlotIndex slot, int bands);

// A band of the conversion is still to be taken or being converted.
bool ConversionUnderWay(const FrameOrder& order);

// The next band of the conversion for the host's thread, which takes no
// other step while it waits for its frame; none when every band is taken.
std::optional<FrameStep> NextConversionStep(FrameOrder* order);

// Frame `frameIndex` failed on the host's thread, before it was submitted.
void FailFrameBeforeSubmitting(FrameOrder* order, int frameIndex, const FrameFailure& failure);

// Frame `frameIndex`, converted into `slot`, is ready to be written; a
// frame after one that has failed meanwhile is not written at all.
void SubmitFrame(FrameOrder* order, int frameIndex, SlotIndex slot);

// The host's thread has submitted its last frame.
void NoMoreFrames(FrameOrder* order);

// The next step that a thread may take now, marked as under way: a band of
// the conversion before anything else. None when nothing can be done until
// a step under way has finished.
std::optional<FrameStep> NextFrameStep(FrameOrder* order);

// A step of NextFrameStep or NextConversionStep has been carried out, and
// ended as `outcome`: the writer's, for an encoding or a move. A band's
// conversion cannot fail, and a removal always succeeds, since a temporary
// file that stays is no frame's: both end as saved.
void FinishFrameStep(FrameOrder* order, const FrameStep& step, const FrameSaveOutcome& outcome);

// Every frame submitted is in place or done with, and no more will come.
bool AllFramesDone(const FrameOrder& order);

// Succeeded, or failed at the lowest-numbered frame that failed, with the
// reason of that frame's own attempt.
ExportOutcome OutcomeOfFrames(const FrameOrder& order);
