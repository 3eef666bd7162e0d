// The frame order alone, driven by scripts of events in the order a test
// chooses: frames that finish out of order, fail beside others or alone,
// an abort, and what the order answers after each. No threads, no timing.
#include "export/FrameOrder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A script is one line an event or a check:
//   submit 0-3           takes a free slot for each frame and submits it
//   no free slot         every slot is in flight, and more may be fetched
//   stop fetching        no more frames may be fetched
//   fail 4 unsubmitted   the frame fails on the host's thread, unsubmitted
//   take a slot          takes a slot for a frame still being fetched, then
//   submit 4 into it
//   close                the host's thread has no more frames
//   steps: encode 0, move 1, remove 2
//                        every step that may be taken now, in this order,
//                        and no other ("steps:" alone: none)
//   encoded 2 | encoding 2 fails | moved 0 | move 0 fails | removed 2
//                        a step handed out before has been carried out
//   done, succeeded | done, failed
//                        every frame is done, and the export's result
//   not done             more frames may still come, or some are in flight
struct Script {
  const char* what;
  int slots;
  std::vector<std::string> lines;
};

const char* KindName(FrameStepKind kind) {
  switch (kind) {
    case FrameStepKind::encode: return "encode";
    case FrameStepKind::putInPlace: return "move";
    case FrameStepKind::removeTemporaryFile: return "remove";
  }
  return "?";
}

class ScriptRunner {
 public:
  explicit ScriptRunner(int slots) { StartFrameOrder(&order_, slots); }

  void Run(const std::string& line) {
    int first = 0;
    int last = 0;
    if (line.ends_with(" into it") && std::sscanf(line.c_str(), "submit %d", &first) == 1) {
      SubmitFrame(&order_, first, takenSlot_);
    } else if (line == "take a slot") {
      takenSlot_ = TakeSlot();
    } else if (std::sscanf(line.c_str(), "submit %d-%d", &first, &last) == 2) {
      for (int frame = first; frame <= last; ++frame) SubmitFrame(&order_, frame, TakeSlot());
    } else if (std::sscanf(line.c_str(), "submit %d", &first) == 1) {
      SubmitFrame(&order_, first, TakeSlot());
    } else if (line == "no free slot") {
      EXPECT_TRUE(MayFetchMoreFrames(order_));
      EXPECT_FALSE(TakeFreeSlot(&order_).has_value());
    } else if (line == "stop fetching") {
      EXPECT_FALSE(MayFetchMoreFrames(order_));
    } else if (std::sscanf(line.c_str(), "fail %d unsubmitted", &first) == 1) {
      FailFrameBeforeSubmitting(&order_, first);
    } else if (line == "close") {
      NoMoreFrames(&order_);
    } else if (line.starts_with("steps:")) {
      EXPECT_EQ(TakeEveryStep(), line);
    } else if (std::sscanf(line.c_str(), "encoded %d", &first) == 1) {
      Finish(FrameStepKind::encode, first, true);
    } else if (std::sscanf(line.c_str(), "encoding %d fails", &first) == 1) {
      Finish(FrameStepKind::encode, first, false);
    } else if (std::sscanf(line.c_str(), "moved %d", &first) == 1) {
      Finish(FrameStepKind::putInPlace, first, true);
    } else if (std::sscanf(line.c_str(), "move %d fails", &first) == 1) {
      Finish(FrameStepKind::putInPlace, first, false);
    } else if (std::sscanf(line.c_str(), "removed %d", &first) == 1) {
      Finish(FrameStepKind::removeTemporaryFile, first, true);
    } else if (line == "not done") {
      EXPECT_FALSE(AllFramesDone(order_));
    } else if (line == "done, succeeded" || line == "done, failed") {
      EXPECT_TRUE(AllFramesDone(order_));
      EXPECT_EQ(ExportSucceeded(order_), line == "done, succeeded");
    } else {
      ADD_FAILURE() << "the script has a line the runner does not know";
    }
  }

 private:
  int TakeSlot() {
    EXPECT_TRUE(MayFetchMoreFrames(order_));
    const std::optional<int> slot = TakeFreeSlot(&order_);
    EXPECT_TRUE(slot.has_value()) << "no free slot";
    return slot.value_or(-1);
  }

  // The steps as a script line reads them; each is then under way.
  std::string TakeEveryStep() {
    std::string taken = "steps:";
    const char* separator = " ";
    while (const std::optional<FrameStep> step = NextFrameStep(&order_)) {
      taken +=
          separator + std::string(KindName(step->kind)) + " " + std::to_string(step->frameIndex);
      separator = ", ";
      EXPECT_TRUE(underWay_.emplace(std::pair(step->kind, step->frameIndex), *step).second)
          << "a step handed out twice";
    }
    return taken;
  }

  void Finish(FrameStepKind kind, int frame, bool succeeded) {
    const auto step = underWay_.find({kind, frame});
    ASSERT_NE(step, underWay_.end()) << KindName(kind) << " " << frame << " was not handed out";
    FinishFrameStep(&order_, step->second, succeeded);
    underWay_.erase(step);
  }

  FrameOrder order_;
  int takenSlot_ = -1;
  std::map<std::pair<FrameStepKind, int>, FrameStep> underWay_;
};

void RunScripts(const std::vector<Script>& scripts) {
  for (const Script& script : scripts) {
    SCOPED_TRACE(script.what);
    ScriptRunner runner(script.slots);
    for (std::size_t i = 0; i < script.lines.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "line " << i + 1 << ": " << script.lines[i]);
      runner.Run(script.lines[i]);
      if (testing::Test::HasFailure()) return;
    }
  }
}

TEST(FrameOrderTest, FramesArePutInPlaceInFrameOrderOneMoveAtATime) {
  RunScripts({
      {"frames that finish in reverse order",
       3,
       {"submit 0-2",      "steps: encode 0, encode 1, encode 2",
        "no free slot",    "encoded 2",
        "steps:",          "encoded 1",
        "steps:",          "encoded 0",
        "steps: move 0",   "moved 0",
        "steps: move 1",   "submit 3",
        "steps: encode 3", "moved 1",
        "steps: move 2",   "moved 2",
        "steps:",          "encoded 3",
        "steps: move 3",   "close",
        "moved 3",         "done, succeeded"}},
      {"a saved frame waits while the frame before it is being moved",
       2,
       {"submit 0-1", "steps: encode 0, encode 1", "encoded 0", "steps: move 0", "encoded 1",
        "steps:", "moved 0", "steps: move 1", "close", "steps:", "moved 1", "done, succeeded"}},
      {"the slot of a frame comes back once the frame is in place",
       1,
       {"submit 0", "no free slot", "steps: encode 0", "encoded 0", "no free slot", "steps: move 0",
        "moved 0", "not done", "submit 1", "steps: encode 1", "encoded 1", "steps: move 1",
        "moved 1", "close", "done, succeeded"}},
      {"ended early, as by an abort: every frame submitted is written",
       3,
       {"submit 0-1", "steps: encode 0, encode 1", "close", "encoded 1", "encoded 0",
        "steps: move 0", "moved 0", "steps: move 1", "moved 1", "done, succeeded"}},
      {"no frames at all", 2, {"close", "steps:", "done, succeeded"}},
  });
}

TEST(FrameOrderTest, FailedFrameEndsTheExportWithTheFramesBeforeItInPlace) {
  RunScripts({
      {"the last frame fails, once the others are in place",
       3,
       {"submit 0-1", "steps: encode 0, encode 1", "encoded 0", "steps: move 0", "moved 0",
        "encoded 1", "steps: move 1", "moved 1", "submit 2", "steps: encode 2", "close",
        // Frames are written beside others until one fails: it is written
        // again alone, and only then does its failure count.
        "encoding 2 fails", "steps: encode 2", "encoding 2 fails", "steps:", "done, failed"}},
      {"a frame that fails before it is submitted: the frames before it are written",
       4,
       {"submit 0-2", "steps: encode 0, encode 1, encode 2", "encoded 2", "encoded 1",
        "fail 3 unsubmitted", "stop fetching", "steps:", "close", "encoded 0", "steps: move 0",
        "moved 0", "steps: move 1", "moved 1", "steps: move 2", "moved 2", "done, failed"}},
      {"so are those waiting to be written alone",
       4,
       {"submit 0-2",         "steps: encode 0, encode 1, encode 2",
        "encoding 0 fails",   "encoded 1",
        "encoded 2",          "steps: remove 1, remove 2",
        "removed 1",          "removed 2",
        "fail 3 unsubmitted", "close",
        "steps: encode 0",    "encoded 0",
        "steps: move 0",      "moved 0",
        "steps: encode 1",    "encoded 1",
        "steps: move 1",      "moved 1",
        "steps: encode 2",    "encoded 2",
        "steps: move 2",      "moved 2",
        "done, failed"}},
      {"a failed move: the later frames' temporary files go, encoded or not",
       4,
       {"submit 0-3", "steps: encode 0, encode 1, encode 2, encode 3", "encoded 0", "encoded 1",
        "steps: move 0", "move 0 fails", "stop fetching", "steps: remove 1", "encoded 2",
        "steps: remove 2", "removed 1", "encoding 3 fails", "steps:", "removed 2", "close",
        "done, failed"}},
      {"a frame fetched while an earlier one failed is not written",
       3,
       {"submit 0-1", "steps: encode 0, encode 1", "take a slot", "encoded 0", "encoded 1",
        "steps: move 0", "move 0 fails", "submit 2 into it", "steps: remove 1", "removed 1",
        "steps:", "close", "done, failed"}},
      {"a later frame's failure, learnt of after an earlier frame's, changes nothing",
       4,
       {"submit 0-2", "steps: encode 0, encode 1, encode 2", "encoded 0", "steps: move 0",
        "moved 0", "encoded 1", "encoded 2", "steps: move 1", "move 1 fails", "fail 3 unsubmitted",
        "steps: remove 2", "removed 2", "steps:", "close", "done, failed"}},
  });
}

TEST(FrameOrderTest, FrameThatFailsBesideOthersIsWrittenAgainAloneAndSoIsEveryLaterOne) {
  RunScripts({
      {"it succeeds alone: the export goes on one frame at a time and succeeds",
       4,
       {"submit 0-3", "steps: encode 0, encode 1, encode 2, encode 3", "encoded 2",
        "encoding 1 fails", "encoded 0",
        // Unwanted temporary files go first, for the room they take.
        "steps: remove 2, move 0", "removed 2", "steps:", "moved 0", "steps:", "encoded 3",
        "steps: remove 3", "removed 3", "steps: encode 1", "submit 4", "steps:", "encoded 1",
        "steps: move 1", "moved 1", "steps: encode 2", "encoded 2", "steps: move 2", "moved 2",
        "steps: encode 3", "encoded 3", "steps: move 3", "moved 3", "steps: encode 4", "close",
        "encoded 4", "steps: move 4", "moved 4", "done, succeeded"}},
      {"it fails alone: the export fails there",
       3,
       {"submit 0-2", "steps: encode 0, encode 1, encode 2", "encoding 0 fails",
        "steps:", "encoded 1", "steps: remove 1", "encoded 2", "steps: remove 2", "removed 1",
        "steps:", "removed 2", "steps: encode 0", "encoding 0 fails", "stop fetching",
        "steps:", "close", "done, failed"}},
      {"a frame saved beside others before the failed one counts",
       3,
       {"submit 0-2",
        "steps: encode 0, encode 1, encode 2",
        "encoding 1 fails",
        "steps:",
        "encoded 0",
        "steps: move 0",
        "moved 0",
        "steps:",
        "encoded 2",
        "steps: remove 2",
        "removed 2",
        "steps: encode 1",
        "encoded 1",
        "steps: move 1",
        "close",
        "moved 1",
        "steps: encode 2",
        "encoded 2",
        "steps: move 2",
        "moved 2",
        "done, succeeded"}},
      {"a frame past the export's failure that fails beside others is not written again",
       3,
       {"submit 0-2", "steps: encode 0, encode 1, encode 2", "encoded 0", "steps: move 0",
        "move 0 fails", "encoding 1 fails", "steps:", "encoding 2 fails", "steps:", "close",
        "done, failed"}},
  });
}

// The start of one frame at a time moves back to an earlier frame that
// fails beside others, whichever fails first.
TEST(FrameOrderTest, EarlierFrameThatFailsBesideOthersMovesTheStartBack) {
  RunScripts({
      {"the later frame fails first",
       4,
       {"submit 0-3",       "steps: encode 0, encode 1, encode 2, encode 3",
        "encoding 3 fails", "encoding 1 fails",
        "encoded 2",        "steps: remove 2",
        "removed 2",        "encoded 0",
        "steps: move 0",    "moved 0",
        "steps: encode 1",  "encoded 1",
        "steps: move 1",    "moved 1",
        "steps: encode 2",  "close",
        "encoded 2",        "steps: move 2",
        "moved 2",          "steps: encode 3",
        "encoded 3",        "steps: move 3",
        "moved 3",          "done, succeeded"}},
      {"the earlier frame fails first",
       4,
       {"submit 0-3",       "steps: encode 0, encode 1, encode 2, encode 3",
        "encoding 1 fails", "encoding 3 fails",
        "encoded 2",        "steps: remove 2",
        "removed 2",        "encoded 0",
        "steps: move 0",    "moved 0",
        "steps: encode 1",  "close",
        "encoded 1",        "steps: move 1",
        "moved 1",          "steps: encode 2",
        "encoded 2",        "steps: move 2",
        "moved 2",          "steps: encode 3",
        "encoded 3",        "steps: move 3",
        "moved 3",          "done, succeeded"}},
  });
}

}  // namespace
