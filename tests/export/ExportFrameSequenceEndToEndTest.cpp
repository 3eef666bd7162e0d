// Whole export jobs through ExportFrameSequence and the real PNG writer
// (GDI+), under Wine, with the fake host of tests/support: each case runs
// one job into a folder of its own and checks what the export answered and
// asked the host for, and leaves the frames the host handed out beside the
// folder as a raw HF64 file (NAME.hf64). ExportFrameSequenceEndToEndCheck.py
// then decodes the PNG files on the Linux side and checks their names and
// every pixel against those frames. ctest runs each case and each check as
// an entry of its own, every case before any check.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "encode/GdiplusFrameWriter.h"
#include "export/ExportFrameSequence.h"
#include "export/FramePipelinePlan.h"
#include "naming/BoundedText.h"
#include "settings/ExportSettings.h"
#include "tests/support/FakeHost.h"
#include "tests/support/PrintExportOutcome.h"
#include "tests/support/TestFrames.h"

namespace {

// The folder that ctest made for the run, in Windows form.
std::u16string outputDirectory;

std::filesystem::path FileSystemPath(const std::u16string& text) {
  return std::filesystem::path(std::wstring(text.begin(), text.end()));
}

// The frame size the checker reads the raw frames with.
constexpr int kWidth = 16;
constexpr int kHeight = 4;

ExportMachine EveryCoreWithGdiplus() {
  return {
      .writer = &GdiplusFrameWriterPlatform(),
      .threads = &PlatformWorkerThreads(),
      .coreCount = static_cast<int>(std::thread::hardware_concurrency()),
      .availableMemoryBytes = 1ull << 32,
  };
}

// Runs a job of frameCount of the fake host's frames into savePath, on
// every core.
ExportOutcome RunJob(const std::u16string& savePath, int frameCount) {
  fakeHost.frameCount = frameCount;
  return ExportFrameSequence(MakeFakeHostJob(savePath.c_str()), EveryCoreWithGdiplus());
}

// The same into the folder `name` (the name the checker looks in), leaving
// the job's frames in NAME.hf64 beside it.
ExportOutcome RunJobInFolder(const std::u16string& name, const std::u16string& fileName,
                             int frameCount) {
  const std::u16string directory = outputDirectory + u"\\" + name;
  std::filesystem::create_directories(FileSystemPath(directory));
  std::ofstream frames(FileSystemPath(directory + u".hf64"), std::ios::binary);
  for (int i = 0; i < frameCount; ++i) {
    const std::vector<std::uint16_t> frame = MakeTestFrame(i, kWidth, kHeight);
    frames.write(reinterpret_cast<const char*>(frame.data()),
                 static_cast<std::streamsize>(frame.size() * sizeof frame[0]));
  }
  frames.close();
  EXPECT_TRUE(frames) << "the raw frames were not written";
  return RunJob(directory + u"\\" + fileName, frameCount);
}

class ExportFrameSequenceEndToEnd : public testing::Test {
 protected:
  void SetUp() override { ResetFakeHost(kWidth, kHeight, 0); }
  static void SetFormat(const char16_t* format) {
    BoundedCopy(fakeHost.settings.numberFormat, kNumberFormatCapacity, format);
  }
};

TEST_F(ExportFrameSequenceEndToEnd, DefaultSettingsWriteOneFilePerFrame) {
  EXPECT_EQ(RunJobInFolder(u"default", u"shot.png", 4), ExportOutcome{});
  EXPECT_EQ(fakeHost.framesFetched, 4);
}

TEST_F(ExportFrameSequenceEndToEnd, FormatAndDivisionComeFromTheSettings) {
  SetFormat(u"-%03d");
  fakeHost.settings.divideRgbByAlpha = 0;
  EXPECT_EQ(RunJobInFolder(u"plain", u"shot.final.png", 2), ExportOutcome{});
}

TEST_F(ExportFrameSequenceEndToEnd, Utf16NamesReachTheFileSystem) {
  EXPECT_EQ(RunJobInFolder(u"unicode", u"連番.png", 1), ExportOutcome{});
}

TEST_F(ExportFrameSequenceEndToEnd, AbortKeepsTheFramesWrittenSoFar) {
  fakeHost.abortAtFrame = 2;
  EXPECT_EQ(RunJobInFolder(u"aborted", u"shot.png", 4), AbortedExport());
  EXPECT_EQ(fakeHost.framesFetched, 2);
}

TEST_F(ExportFrameSequenceEndToEnd, FailedSaveStopsTheJob) {
  // The folder does not exist: the first save fails, with the code that
  // CreateFileW gave, and the host is asked for no frame beyond those in
  // flight by then, as many as the plan for this machine holds at once;
  // the job has four times as many.
  const ExportMachine machine = EveryCoreWithGdiplus();
  const auto planFor = [&machine](int frames) {
    return PlanFramePipeline(machine.coreCount, machine.availableMemoryBytes,
                             std::size_t{kWidth} * kHeight * 4, frames);
  };
  const int frameCount = 4 * planFor(std::numeric_limits<int>::max()).framesInFlight;
  EXPECT_EQ(RunJob(outputDirectory + u"\\missing\\shot.png", frameCount),
            FailedExport(0, {FrameSaveResult::temporaryFileNotCreated, ERROR_PATH_NOT_FOUND}));
  EXPECT_GE(fakeHost.framesFetched, 1);
  EXPECT_LE(fakeHost.framesFetched, planFor(frameCount).framesInFlight);
}

TEST_F(ExportFrameSequenceEndToEnd, RefusedFormatWritesNothing) {
  SetFormat(u"_%s");
  EXPECT_EQ(RunJobInFolder(u"refused", u"shot.png", 4),
            FailedExport(std::nullopt, {.reason = FrameNameReason::refusedNumberFormat}));
  EXPECT_EQ(fakeHost.framesFetched, 0);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // ctest lists the cases without a folder, and runs each with one.
  if (argc != 2 && !GTEST_FLAG_GET(list_tests)) {
    std::fprintf(stderr, "usage: %s <output directory, Windows form>\n", argv[0]);
    return 2;
  }
  // The build directory's path is ASCII, so widening each byte is enough.
  for (const char* c = argc == 2 ? argv[1] : ""; *c != '\0'; ++c) {
    outputDirectory += static_cast<char16_t>(static_cast<unsigned char>(*c));
  }
  return RUN_ALL_TESTS();
}
