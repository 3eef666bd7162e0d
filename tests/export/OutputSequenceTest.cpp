// The one-frame-at-a-time export driver against a recording fake host and a
// recording stand-in for SavePngFrame, linked in place of the PNG writer.
#include "export/OutputSequence.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "encode/SavePngFrame.h"
#include "settings/BoundedText.h"
#include "settings/ExportSettings.h"

namespace {

// One call, written so a failing comparison reads like the call sequence.
using Calls = std::vector<std::string>;

std::string Narrow(const char16_t* text) {
  std::string narrow;
  for (; *text != u'\0'; ++text) {
    narrow += *text < 0x80 ? static_cast<char>(*text) : '?';
  }
  return narrow;
}

// The host's side. Callbacks carry no context, so the fake lives in statics.
struct FakeHost {
  Calls calls;
  int abortAtFrame = -1;
  int nullFrameAt = -1;
  std::map<int, FrameSaveResult> saveResults;      // by frame index; saved otherwise
  std::function<void(int frameIndex)> onGetFrame;  // runs inside getFrame
  int progressIndex = -1;
  std::array<std::array<std::uint16_t, 4>, 8> frames{};  // distinct addresses per frame
  const void* lastFrame = nullptr;
  int lastFrameIndex = -1;
};
FakeHost host;

void* GetFrame(int frameIndex, std::uint32_t formatCode) {
  host.calls.push_back("getFrame(" + std::to_string(frameIndex) + ", " +
                       (formatCode == kFrameFormatHf64 ? "HF64" : std::to_string(formatCode)) +
                       ")");
  if (host.onGetFrame) host.onGetFrame(frameIndex);
  if (frameIndex == host.nullFrameAt) return nullptr;
  host.lastFrame = &host.frames[frameIndex % host.frames.size()];
  host.lastFrameIndex = frameIndex;
  return const_cast<void*>(host.lastFrame);
}

bool IsAborted() {
  host.calls.push_back("isAborted()");
  // The progress report just made names the frame being asked about.
  return host.abortAtFrame >= 0 && host.progressIndex == host.abortAtFrame;
}

bool ReportProgress(int currentIndex, int total) {
  host.calls.push_back("progress(" + std::to_string(currentIndex) + ", " + std::to_string(total) +
                       ")");
  host.progressIndex = currentIndex;
  return true;
}

}  // namespace

// The stand-in for the PNG writer: records the call, checks the pixels are
// the ones the host just handed over, and answers as the test asks.
FrameSaveResult SavePngFrame(const std::uint16_t* frame, int width, int height,
                             const char16_t* path, int divideRgbByAlpha) {
  host.calls.push_back("save(" + Narrow(path) + ", " + std::to_string(width) + "x" +
                       std::to_string(height) + ", divide " + std::to_string(divideRgbByAlpha) +
                       (frame == host.lastFrame ? "" : ", wrong pixels") + ")");
  const auto answer = host.saveResults.find(host.lastFrameIndex);
  return answer == host.saveResults.end() ? FrameSaveResult::saved : answer->second;
}

namespace {

class OutputSequenceTest : public testing::Test {
 protected:
  void SetUp() override {
    savedSettings_ = exportSettings;
    host = FakeHost{};
    job_ = OutputJob{};
    job_.width = 2;
    job_.height = 3;
    job_.frameCount = 3;
    savePath_ = u"D:\\seq\\shot.png";
    job_.getFrame = GetFrame;
    job_.isAborted = IsAborted;
    job_.reportProgress = ReportProgress;
  }
  void TearDown() override { exportSettings = savedSettings_; }

  // One core: the one-frame-at-a-time export, whose every step is recorded.
  bool Run() {
    job_.savePath = savePath_.c_str();
    const ExportMachine oneCore = {.writer = nullptr, .coreCount = 1, .availableMemoryBytes = 0};
    return OutputSequenceOn(&job_, oneCore);
  }

  static void SetFormat(const std::u16string& format) {
    BoundedCopy(exportSettings.numberFormat, kNumberFormatCapacity, format.c_str());
  }

  // The calls of one frame that was saved.
  static Calls SavedFrame(int index, int total, const std::string& path, int divide = 1) {
    return {"progress(" + std::to_string(index) + ", " + std::to_string(total) + ")",
            "isAborted()", "getFrame(" + std::to_string(index) + ", HF64)",
            "save(" + path + ", 2x3, divide " + std::to_string(divide) + ")"};
  }

  static Calls Join(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  }

  OutputJob job_;
  std::u16string savePath_;

 private:
  ExportSettings savedSettings_;
};

TEST_F(OutputSequenceTest, FullJobCallsInOrderWithoutAFinalProgress) {
  EXPECT_TRUE(Run());
  EXPECT_EQ(host.calls, Join({SavedFrame(0, 3, "D:\\seq\\shot_00000.png"),
                              SavedFrame(1, 3, "D:\\seq\\shot_00001.png"),
                              SavedFrame(2, 3, "D:\\seq\\shot_00002.png")}));
}

TEST_F(OutputSequenceTest, SizesArePassedOnUnchecked) {
  job_.width = -5;
  job_.height = 70000;
  job_.frameCount = 1;
  EXPECT_TRUE(Run());
  ASSERT_EQ(host.calls.size(), 4u);
  EXPECT_EQ(host.calls[3], "save(D:\\seq\\shot_00000.png, -5x70000, divide 1)");
}

TEST_F(OutputSequenceTest, AbortEndsTheJobAsSuccess) {
  host.abortAtFrame = 0;
  EXPECT_TRUE(Run());
  EXPECT_EQ(host.calls, (Calls{"progress(0, 3)", "isAborted()"}));

  host = FakeHost{};
  host.abortAtFrame = 2;
  EXPECT_TRUE(Run());
  EXPECT_EQ(host.calls, Join({SavedFrame(0, 3, "D:\\seq\\shot_00000.png"),
                              SavedFrame(1, 3, "D:\\seq\\shot_00001.png"),
                              {"progress(2, 3)", "isAborted()"}}));
}

TEST_F(OutputSequenceTest, NullFrameFailsTheJobAndFetchesNoMore) {
  host.nullFrameAt = 1;
  EXPECT_FALSE(Run());
  EXPECT_EQ(host.calls, Join({SavedFrame(0, 3, "D:\\seq\\shot_00000.png"),
                              {"progress(1, 3)", "isAborted()", "getFrame(1, HF64)"}}));
}

TEST_F(OutputSequenceTest, FailedSaveFailsTheJobAndFetchesNoMore) {
  for (const FrameSaveResult failure :
       {FrameSaveResult::nullArgument, FrameSaveResult::bufferNotAllocated,
        FrameSaveResult::bitmapNotCreated, FrameSaveResult::encoderNotFound,
        FrameSaveResult::saveFailed}) {
    SCOPED_TRACE(testing::Message() << "result " << static_cast<int>(failure));
    host = FakeHost{};
    host.saveResults[1] = failure;
    EXPECT_FALSE(Run());
    EXPECT_EQ(host.calls, Join({SavedFrame(0, 3, "D:\\seq\\shot_00000.png"),
                                SavedFrame(1, 3, "D:\\seq\\shot_00001.png")}));
  }
}

TEST_F(OutputSequenceTest, NoFramesMeansNoCallsAndSuccessWhateverElseIsWrong) {
  for (const int frameCount : {0, -1, -2147483647 - 1}) {
    job_.frameCount = frameCount;
    for (const bool usable : {true, false}) {
      SCOPED_TRACE(testing::Message() << "count " << frameCount << ", usable " << usable);
      host = FakeHost{};
      SetFormat(usable ? u"_%05d" : u"%s");
      savePath_ = usable ? u"D:\\seq\\shot.png" : std::u16string(5000, u'a');
      EXPECT_TRUE(Run());
      EXPECT_TRUE(host.calls.empty());
    }
  }
}

TEST_F(OutputSequenceTest, UnusableFormatOrPathRefusesTheJobBeforeAnyCall) {
  const std::u16string directory = u"D:\\seq\\";
  struct Refusal {
    std::u16string format;
    std::u16string savePath;
  };
  const Refusal refusals[] = {
      {u"%s", directory + u"shot.png"},
      {u"%n", directory + u"shot.png"},
      {u"_%05d%d", directory + u"shot.png"},
      {u"_%*d", directory + u"shot.png"},
      {u"_%05", directory + u"shot.png"},
      {u"_%05d", std::u16string(4096, u'a')},
      {u"_%05d", directory + std::u16string(260, u'b') + u".png"},
      {u"_%05d", directory + u"shot." + std::u16string(259, u'e')},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(r.format) << " on a path of "
                                    << r.savePath.size());
    host = FakeHost{};
    SetFormat(r.format);
    savePath_ = r.savePath;
    EXPECT_FALSE(Run());
    EXPECT_TRUE(host.calls.empty());
  }
}

TEST_F(OutputSequenceTest, SettingsAreReadAnewForEveryFrame) {
  // The host cannot change them mid-export, but nothing must be cached: the
  // frame's number text and flag come from the settings at that frame.
  host.onGetFrame = [](int frameIndex) {
    if (frameIndex == 1) {
      SetFormat(u"-%d");
      exportSettings.divideRgbByAlpha = 0;
    }
  };
  EXPECT_TRUE(Run());
  EXPECT_EQ(host.calls, Join({SavedFrame(0, 3, "D:\\seq\\shot_00000.png", 1),
                              SavedFrame(1, 3, "D:\\seq\\shot-1.png", 0),
                              SavedFrame(2, 3, "D:\\seq\\shot-2.png", 0)}));
}

TEST_F(OutputSequenceTest, NameThatCannotBeHeldWholeFailsTheFrame) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"number text over 259", [] {
         host.onGetFrame = [](int frameIndex) {
           if (frameIndex == 1) SetFormat(u"%260d");
         };
       }},
      {"format made unusable", [] {
         host.onGetFrame = [](int frameIndex) {
           if (frameIndex == 1) SetFormat(u"%s");
         };
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host = FakeHost{};
    SetFormat(u"_%05d");
    c.arrange();
    EXPECT_FALSE(Run());
    EXPECT_EQ(host.calls, Join({SavedFrame(0, 3, "D:\\seq\\shot_00000.png"),
                                {"progress(1, 3)", "isAborted()", "getFrame(1, HF64)"}}));
  }

  // A directory part of 4085 leaves room for "shot_00000" but not for
  // "shot_100000": the path is never cut to fit.
  host = FakeHost{};
  SetFormat(u"_%05d");
  savePath_ = std::u16string(4084, u'd') + u"\\shot";
  job_.frameCount = 1;
  EXPECT_TRUE(Run());
  EXPECT_EQ(host.calls.size(), 4u);
  host = FakeHost{};
  SetFormat(u"_%06d");
  EXPECT_FALSE(Run());
  EXPECT_EQ(host.calls, (Calls{"progress(0, 1)", "isAborted()", "getFrame(0, HF64)"}));
}

}  // namespace
