// The frame order alone, driven by scripts of events in the order a test
// chooses: frames that finish out of order, fail beside others or alone,
// an abort, and what the order answers after each. No threads, no timing.
#include "export/FrameOrder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace {

// A script is one line an event or a check, indented as it reads best;
// empty lines and lines that start with // are not read:
//   submit 0-3           takes a free slot for each frame and submits it
//   no free slot         every slot is in flight, and more may be fetched
//   stop fetching        no more frames may be fetched
//   fail 4 unsubmitted: not delivered
//                        the frame fails on the host's thread, unsubmitted,
//                        for the reason after the colon (see kReasons)
//   take a slot          takes a slot for a frame still being fetched, then
//   submit 4 into it
//   convert 4 into it in 3 bands
//                        the host's thread converts frame 4 into the slot
//                        it took, in three bands of rows
//   close                the host's thread has no more frames
//   steps: encode 0, move 1, remove 2, convert 4 band 0
//                        every step that may be taken now, in this order,
//                        and no other ("steps:" alone: none)
//   host's steps: convert 4 band 1
//                        every band that the host's thread may take now
//   encoded 2 | encoding 2 fails: disk full | moved 0 | move 0 fails: held
//   removed 2 | converted 4 band 0
//                        a step handed out before has been carried out; a
//                        failure says why
//   converting | converted
//                        a band of the conversion is still to be taken or
//                        converted, or none is
//   done, succeeded | done, frame 2 failed: disk full
//                        every frame is done, and how the export ended
//   not done             more frames may still come, or some are in flight
struct Script {
  const char* what;
  int slots;
  const char* lines;
};

// The reasons a script's failures name: a few of each kind, so that a
// script shows whose reason the export keeps.
const struct {
  const char* name;
  FrameFailure failure;
} kReasons[] = {
    {"disk full", {FrameSaveResult::saveFailed, 112}},
    {"write fault", {FrameSaveResult::saveFailed, kErrorWriteFault}},
    {"no temporary file", {FrameSaveResult::temporaryFileNotCreated, 3}},
    {"held", {FrameSaveResult::renameRefused, 32}},
    {"not delivered", {FrameNotDelivered{}}},
    {"device name", {FrameNameReason::deviceName}},
};

// The failure named after the colon of `line`.
FrameFailure ReasonIn(const std::string& line) {
  const std::size_t colon = line.find(": ");
  if (colon != std::string::npos) {
    for (const auto& reason : kReasons) {
      if (line.substr(colon + 2) == reason.name) return reason.failure;
    }
  }
  ADD_FAILURE() << "the line names no reason the runner knows";
  return {};
}

const char* ReasonName(const FrameFailure& failure) {
  for (const auto& reason : kReasons) {
    if (reason.failure == failure) return reason.name;
  }
  return "?";
}

const char* KindName(FrameStepKind kind) {
  switch (kind) {
    case FrameStepKind::convertBand: return "convert";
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
    if (std::sscanf(line.c_str(), "convert %d into it in %d bands", &first, &last) == 2) {
      StartConversion(&order_, first, takenSlot_, last);
    } else if (std::sscanf(line.c_str(), "converted %d band %d", &first, &last) == 2) {
      Finish(FrameStepKind::convertBand, first, {}, last);
    } else if (line == "converting" || line == "converted") {
      EXPECT_EQ(ConversionUnderWay(order_), line == "converting");
    } else if (line.starts_with("host's steps:")) {
      EXPECT_EQ(TakeEveryStep("host's steps:", NextConversionStep), line);
    } else if (line.ends_with(" into it") && std::sscanf(line.c_str(), "submit %d", &first) == 1) {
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
      FailFrameBeforeSubmitting(&order_, first, ReasonIn(line));
    } else if (line == "close") {
      NoMoreFrames(&order_);
    } else if (line.starts_with("steps:")) {
      EXPECT_EQ(TakeEveryStep("steps:", NextFrameStep), line);
    } else if (std::sscanf(line.c_str(), "encoded %d", &first) == 1) {
      Finish(FrameStepKind::encode, first, {});
    } else if (std::sscanf(line.c_str(), "encoding %d fails", &first) == 1) {
      Finish(FrameStepKind::encode, first, SaveOutcomeOf(ReasonIn(line)));
    } else if (std::sscanf(line.c_str(), "moved %d", &first) == 1) {
      Finish(FrameStepKind::putInPlace, first, {});
    } else if (std::sscanf(line.c_str(), "move %d fails", &first) == 1) {
      Finish(FrameStepKind::putInPlace, first, SaveOutcomeOf(ReasonIn(line)));
    } else if (std::sscanf(line.c_str(), "removed %d", &first) == 1) {
      Finish(FrameStepKind::removeTemporaryFile, first, {});
    } else if (line == "not done") {
      EXPECT_FALSE(AllFramesDone(order_));
    } else if (line.starts_with("done, ")) {
      EXPECT_TRUE(AllFramesDone(order_));
      EXPECT_EQ("done, " + Described(OutcomeOfFrames(order_)), line);
    } else {
      ADD_FAILURE() << "the script has a line the runner does not know";
    }
  }

 private:
  static FrameSaveOutcome SaveOutcomeOf(const FrameFailure& failure) {
    const FrameSaveResult* const result = std::get_if<FrameSaveResult>(&failure.reason);
    EXPECT_NE(result, nullptr) << "a writer's step fails only for a writer's reason";
    return {result != nullptr ? *result : FrameSaveResult::saveFailed, failure.systemError};
  }

  // As a script's "done, " line reads it.
  static std::string Described(const ExportOutcome& outcome) {
    if (outcome.end == ExportEnd::succeeded) return "succeeded";
    if (outcome.end != ExportEnd::failed || !outcome.failedFrame) return "?";
    return "frame " + std::to_string(*outcome.failedFrame) +
           " failed: " + ReasonName(outcome.failure);
  }

  SlotIndex TakeSlot() {
    EXPECT_TRUE(MayFetchMoreFrames(order_));
    const std::optional<SlotIndex> slot = TakeFreeSlot(&order_);
    EXPECT_TRUE(slot.has_value()) << "no free slot";
    return slot.value_or(SlotIndex{-1});
  }

  // The steps as a script line reads them; each is then under way.
  std::string TakeEveryStep(const char* heading, std::optional<FrameStep> (*next)(FrameOrder*)) {
    std::string taken = heading;
    const char* separator = " ";
    // More steps at once than any script has frames and bands: an order
    // that hands out steps for ever.
    for (int count = 0; const std::optional<FrameStep> step = next(&order_); ++count) {
      if (count == 100) {
        ADD_FAILURE() << "the steps never end";
        break;
      }
      taken +=
          separator + std::string(KindName(step->kind)) + " " + std::to_string(step->frameIndex);
      if (step->kind == FrameStepKind::convertBand) taken += " band " + std::to_string(step->band);
      separator = ", ";
      EXPECT_TRUE(
          underWay_.emplace(std::tuple(step->kind, step->frameIndex, step->band), *step).second)
          << "a step handed out twice";
    }
    return taken;
  }

  void Finish(FrameStepKind kind, int frame, const FrameSaveOutcome& outcome, int band = 0) {
    const auto step = underWay_.find({kind, frame, band});
    ASSERT_NE(step, underWay_.end()) << KindName(kind) << " " << frame << " was not handed out";
    FinishFrameStep(&order_, step->second, outcome);
    underWay_.erase(step);
  }

  FrameOrder order_;
  SlotIndex takenSlot_ = {-1};
  std::map<std::tuple<FrameStepKind, int, int>, FrameStep> underWay_;
};

void RunScripts(const std::vector<Script>& scripts) {
  for (const Script& script : scripts) {
    SCOPED_TRACE(script.what);
    ScriptRunner runner(script.slots);
    std::istringstream lines(script.lines);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
      line.erase(0, line.find_first_not_of(' '));
      if (line.empty() || line.starts_with("//")) continue;
      SCOPED_TRACE(testing::Message() << "line " << number << ": " << line);
      runner.Run(line);
      if (testing::Test::HasFailure()) return;
    }
  }
}

TEST(FrameOrderTest, FramesArePutInPlaceInFrameOrderOneMoveAtATime) {
  RunScripts({
      {"frames that finish in reverse order", 3,
       R"(
         submit 0-2
         steps: encode 0, encode 1, encode 2
         no free slot
         encoded 2
         steps:
         encoded 1
         steps:
         encoded 0
         steps: move 0
         moved 0
         steps: move 1
         submit 3
         steps: encode 3
         moved 1
         steps: move 2
         moved 2
         steps:
         encoded 3
         steps: move 3
         close
         moved 3
         done, succeeded
       )"},
      {"a saved frame waits while the frame before it is being moved", 2,
       R"(
         submit 0-1
         steps: encode 0, encode 1
         encoded 0
         steps: move 0
         encoded 1
         steps:
         moved 0
         steps: move 1
         close
         steps:
         moved 1
         done, succeeded
       )"},
      {"the slot of a frame comes back once the frame is in place", 1,
       R"(
         submit 0
         no free slot
         steps: encode 0
         encoded 0
         no free slot
         steps: move 0
         moved 0
         not done
         submit 1
         steps: encode 1
         encoded 1
         steps: move 1
         moved 1
         close
         done, succeeded
       )"},
      {"ended early, as by an abort: every frame submitted is written", 3,
       R"(
         submit 0-1
         steps: encode 0, encode 1
         close
         encoded 1
         encoded 0
         steps: move 0
         moved 0
         steps: move 1
         moved 1
         done, succeeded
       )"},
      {"no frames at all", 2,
       R"(
         close
         steps:
         done, succeeded
       )"},
  });
}

TEST(FrameOrderTest, FailedFrameEndsTheExportWithTheFramesBeforeItInPlace) {
  RunScripts({
      {"the last frame fails, once the others are in place", 3,
       R"(
         submit 0-1
         steps: encode 0, encode 1
         encoded 0
         steps: move 0
         moved 0
         encoded 1
         steps: move 1
         moved 1
         submit 2
         steps: encode 2
         close
         // Frames are written beside others until one fails: it is written
         // again alone, and only then does its failure count.
         encoding 2 fails: disk full
         steps: encode 2
         encoding 2 fails: write fault
         steps:
         done, frame 2 failed: write fault
       )"},
      {"a frame that fails before it is submitted: the frames before it are written", 4,
       R"(
         submit 0-2
         steps: encode 0, encode 1, encode 2
         encoded 2
         encoded 1
         fail 3 unsubmitted: not delivered
         stop fetching
         steps:
         close
         encoded 0
         steps: move 0
         moved 0
         steps: move 1
         moved 1
         steps: move 2
         moved 2
         done, frame 3 failed: not delivered
       )"},
      {"so are those waiting to be written alone", 4,
       R"(
         submit 0-2
         steps: encode 0, encode 1, encode 2
         encoding 0 fails: disk full
         encoded 1
         encoded 2
         steps: remove 1, remove 2
         removed 1
         removed 2
         fail 3 unsubmitted: device name
         close
         steps: encode 0
         encoded 0
         steps: move 0
         moved 0
         steps: encode 1
         encoded 1
         steps: move 1
         moved 1
         steps: encode 2
         encoded 2
         steps: move 2
         moved 2
         done, frame 3 failed: device name
       )"},
      {"a failed move: the later frames' temporary files go, encoded or not", 4,
       R"(
         submit 0-3
         steps: encode 0, encode 1, encode 2, encode 3
         encoded 0
         encoded 1
         steps: move 0
         move 0 fails: held
         stop fetching
         steps: remove 1
         encoded 2
         steps: remove 2
         removed 1
         encoding 3 fails: disk full
         steps:
         removed 2
         close
         done, frame 0 failed: held
       )"},
      {"a frame fetched while an earlier one failed is not written", 3,
       R"(
         submit 0-1
         steps: encode 0, encode 1
         take a slot
         encoded 0
         encoded 1
         steps: move 0
         move 0 fails: held
         submit 2 into it
         steps: remove 1
         removed 1
         steps:
         close
         done, frame 0 failed: held
       )"},
      {"an earlier frame's failure, learnt of after a later frame's, is the export's", 3,
       R"(
         submit 0-1
         steps: encode 0, encode 1
         fail 2 unsubmitted: not delivered
         stop fetching
         encoded 1
         encoded 0
         steps: move 0
         moved 0
         steps: move 1
         move 1 fails: held
         close
         done, frame 1 failed: held
       )"},
      {"a later frame's failure, learnt of after an earlier frame's, changes nothing", 4,
       R"(
         submit 0-2
         steps: encode 0, encode 1, encode 2
         encoded 0
         steps: move 0
         moved 0
         encoded 1
         encoded 2
         steps: move 1
         move 1 fails: held
         fail 3 unsubmitted: not delivered
         steps: remove 2
         removed 2
         steps:
         close
         done, frame 1 failed: held
       )"},
  });
}

TEST(FrameOrderTest, FrameThatFailsBesideOthersIsWrittenAgainAloneAndSoIsEveryLaterOne) {
  RunScripts({
      {"it succeeds alone: the export goes on one frame at a time and succeeds", 4,
       R"(
         submit 0-3
         steps: encode 0, encode 1, encode 2, encode 3
         encoded 2
         encoding 1 fails: disk full
         encoded 0
         // Unwanted temporary files go first, for the room they take.
         steps: remove 2, move 0
         removed 2
         steps:
         moved 0
         steps:
         encoded 3
         steps: remove 3
         removed 3
         steps: encode 1
         submit 4
         steps:
         encoded 1
         steps: move 1
         moved 1
         steps: encode 2
         encoded 2
         steps: move 2
         moved 2
         steps: encode 3
         encoded 3
         steps: move 3
         moved 3
         steps: encode 4
         close
         encoded 4
         steps: move 4
         moved 4
         done, succeeded
       )"},
      {"it fails alone: the export fails there", 3,
       R"(
         submit 0-2
         steps: encode 0, encode 1, encode 2
         encoding 0 fails: disk full
         steps:
         encoded 1
         steps: remove 1
         encoded 2
         steps: remove 2
         removed 1
         steps:
         removed 2
         steps: encode 0
         encoding 0 fails: no temporary file
         stop fetching
         steps:
         close
         done, frame 0 failed: no temporary file
       )"},
      {"a frame saved beside others before the failed one counts", 3,
       R"(
         submit 0-2
         steps: encode 0, encode 1, encode 2
         encoding 1 fails: disk full
         steps:
         encoded 0
         steps: move 0
         moved 0
         steps:
         encoded 2
         steps: remove 2
         removed 2
         steps: encode 1
         encoded 1
         steps: move 1
         close
         moved 1
         steps: encode 2
         encoded 2
         steps: move 2
         moved 2
         done, succeeded
       )"},
      {"a frame past the export's failure that fails beside others is not written again", 3,
       R"(
         submit 0-2
         steps: encode 0, encode 1, encode 2
         encoded 0
         steps: move 0
         move 0 fails: held
         encoding 1 fails: disk full
         steps:
         encoding 2 fails: disk full
         steps:
         close
         done, frame 0 failed: held
       )"},
  });
}

// The host's thread converts each frame in bands before it fetches the
// next, and waits for them: every thread takes a band before any other
// step, each band once, and the host's thread takes nothing but bands.
TEST(FrameOrderTest, BandsOfTheFrameBeingConvertedComeBeforeEveryOtherStep) {
  RunScripts({
      {"bands before a move and an encoding", 3,
       R"(
         submit 0-1
         steps: encode 0, encode 1
         encoded 0
         take a slot
         convert 2 into it in 3 bands
         converting
         steps: convert 2 band 0, convert 2 band 1, convert 2 band 2, move 0
         converted 2 band 1
         converted 2 band 2
         converting
         converted 2 band 0
         converted
         steps:
         submit 2 into it
         steps: encode 2
         moved 0
         encoded 1
         steps: move 1
         moved 1
         encoded 2
         steps: move 2
         close
         moved 2
         done, succeeded
       )"},
      {"bands before removing an unwanted file", 3,
       R"(
         submit 0-1
         steps: encode 0, encode 1
         encoding 0 fails: disk full
         encoded 1
         take a slot
         convert 2 into it in 2 bands
         steps: convert 2 band 0, convert 2 band 1, remove 1
         converted 2 band 0
         converted 2 band 1
         converted
         removed 1
         steps: encode 0
         submit 2 into it
         steps:
         encoded 0
         steps: move 0
         moved 0
         steps: encode 1
         encoded 1
         steps: move 1
         moved 1
         steps: encode 2
         close
         encoded 2
         steps: move 2
         moved 2
         done, succeeded
       )"},
      {"the host's thread takes only bands, and the next frame's start at its first", 2,
       R"(
         submit 0
         steps: encode 0
         encoded 0
         take a slot
         convert 1 into it in 2 bands
         host's steps: convert 1 band 0, convert 1 band 1
         host's steps:
         converted 1 band 1
         converting
         converted 1 band 0
         converted
         steps: move 0
         submit 1 into it
         steps: encode 1
         moved 0
         take a slot
         convert 2 into it in 1 band
         steps: convert 2 band 0
         converted 2 band 0
         converted
         submit 2 into it
         steps: encode 2
         encoded 1
         steps: move 1
         moved 1
         encoded 2
         steps: move 2
         close
         moved 2
         done, succeeded
       )"},
  });
}

// The start of one frame at a time moves back to an earlier frame that
// fails beside others, whichever fails first.
TEST(FrameOrderTest, EarlierFrameThatFailsBesideOthersMovesTheStartBack) {
  RunScripts({
      {"the later frame fails first", 4,
       R"(
         submit 0-3
         steps: encode 0, encode 1, encode 2, encode 3
         encoding 3 fails: disk full
         encoding 1 fails: disk full
         encoded 2
         steps: remove 2
         removed 2
         encoded 0
         steps: move 0
         moved 0
         steps: encode 1
         encoded 1
         steps: move 1
         moved 1
         steps: encode 2
         close
         encoded 2
         steps: move 2
         moved 2
         steps: encode 3
         encoded 3
         steps: move 3
         moved 3
         done, succeeded
       )"},
      {"the earlier frame fails first", 4,
       R"(
         submit 0-3
         steps: encode 0, encode 1, encode 2, encode 3
         encoding 1 fails: disk full
         encoding 3 fails: disk full
         encoded 2
         steps: remove 2
         removed 2
         encoded 0
         steps: move 0
         moved 0
         steps: encode 1
         close
         encoded 1
         steps: move 1
         moved 1
         steps: encode 2
         encoded 2
         steps: move 2
         moved 2
         steps: encode 3
         encoded 3
         steps: move 3
         moved 3
         done, succeeded
       )"},
  });
}

}  // namespace
