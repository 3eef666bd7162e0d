// Whole export jobs through the export and the real PNG writer (GDI+),
// run under Wine by tests/write-under-wine-then-check.sh. This program runs the jobs
// through a small fake host and checks what the driver answered and asked
// for; OutputSequenceEndToEndCheck.py then decodes the files on the Linux
// side and checks their names and every pixel.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <thread>

#include "encode/GdiplusFrameWriter.h"
#include "export/ExportFrameSequence.h"
#include "settings/BoundedText.h"
#include "settings/ExportSettings.h"

namespace {

// The directory that the script made for this run, in Windows form.
std::u16string outputDirectory;

std::filesystem::path FileSystemPath(const std::u16string& text) {
  return std::filesystem::path(std::wstring(text.begin(), text.end()));
}

std::u16string MakeDirectory(const std::u16string& name) {
  const std::u16string directory = outputDirectory + u"\\" + name;
  std::filesystem::create_directories(FileSystemPath(directory));
  return directory;
}

// A 3 x 2 frame of values whose 8-bit results are known exactly; the first
// pixel's red differs per frame, so each file shows which frame it holds.
constexpr int kWidth = 3;
constexpr int kHeight = 2;
constexpr std::uint16_t kRedOfFrame[] = {0x0000, 0x1805, 0x3800, 0x3C00};  // 0, 1, 128, 255

std::array<std::uint16_t, kWidth * kHeight * 4> Frame(int index) {
  return {
      kRedOfFrame[index % 4],
      0x0000,
      0x0000,
      0x3C00,  // opaque, red per frame
      0x3C00,
      0x3C00,
      0x3C00,
      0x3C00,  // opaque white
      0x3400,
      0x3000,
      0x0000,
      0x3800,  // half alpha: divided or not
      0x3C00,
      0x3800,
      0x0000,
      0x0000,  // transparent, colour kept
      0x3C00,
      0x3C00,
      0x3C00,
      0x4000,  // alpha above 1
      0x3520,
      0x3520,
      0x3520,
      0x3920,  // the rounded reciprocal
  };
}

// The fake host: plain callbacks, so its state is static.
struct Host {
  std::vector<std::array<std::uint16_t, kWidth * kHeight * 4>> frames;
  int abortAtFrame = -1;
  int lastProgress = -1;
  int framesFetched = 0;
};
Host host;

void* GetFrame(int frameIndex, std::uint32_t formatCode) {
  EXPECT_EQ(formatCode, kFrameFormatHf64);
  ++host.framesFetched;
  return host.frames[frameIndex].data();
}
bool IsAborted() { return host.lastProgress == host.abortAtFrame; }
bool ReportProgress(int currentIndex, int) {
  host.lastProgress = currentIndex;
  return true;
}

bool RunJob(const std::u16string& savePath, int frameCount, int abortAtFrame = -1) {
  host = Host{};
  host.abortAtFrame = abortAtFrame;
  for (int i = 0; i < frameCount; ++i) host.frames.push_back(Frame(i));
  const ExportJob job = {
      .width = kWidth,
      .height = kHeight,
      .frameCount = frameCount,
      .savePath = savePath.c_str(),
      .getFrame = GetFrame,
      .isAborted = IsAborted,
      .reportProgress = ReportProgress,
  };
  const ExportMachine machine = {
      .writer = &GdiplusFrameWriterPlatform(),
      .threads = &PlatformWorkerThreads(),
      .coreCount = static_cast<int>(std::thread::hardware_concurrency()),
      .availableMemoryBytes = 1ull << 32,
  };
  return ExportFrameSequence(job, machine);
}

class OutputSequenceEndToEnd : public testing::Test {
 protected:
  void SetUp() override { saved_ = exportSettings; }
  void TearDown() override { exportSettings = saved_; }
  static void SetFormat(const char16_t* format) {
    BoundedCopy(exportSettings.numberFormat, kNumberFormatCapacity, format);
  }

 private:
  ExportSettings saved_;
};

// The directory names are the ones the checker looks in.
TEST_F(OutputSequenceEndToEnd, DefaultSettingsWriteOneFilePerFrame) {
  EXPECT_TRUE(RunJob(MakeDirectory(u"default") + u"\\shot.png", 4));
  EXPECT_EQ(host.framesFetched, 4);
}

TEST_F(OutputSequenceEndToEnd, FormatAndDivisionComeFromTheSettings) {
  SetFormat(u"-%03d");
  exportSettings.divideRgbByAlpha = 0;
  EXPECT_TRUE(RunJob(MakeDirectory(u"plain") + u"\\shot.final.png", 2));
}

TEST_F(OutputSequenceEndToEnd, Utf16NamesReachTheFileSystem) {
  EXPECT_TRUE(RunJob(MakeDirectory(u"unicode") + u"\\連番.png", 1));
}

TEST_F(OutputSequenceEndToEnd, AbortKeepsTheFramesWrittenSoFar) {
  EXPECT_TRUE(RunJob(MakeDirectory(u"aborted") + u"\\shot.png", 4, 2));
  EXPECT_EQ(host.framesFetched, 2);
}

TEST_F(OutputSequenceEndToEnd, FailedSaveStopsTheJob) {
  // The folder does not exist: the first save fails, and the host is asked
  // for no frame beyond those already in flight by then.
  EXPECT_FALSE(RunJob(outputDirectory + u"\\missing\\shot.png", 200));
  EXPECT_GE(host.framesFetched, 1);
  EXPECT_LT(host.framesFetched, 100);
}

TEST_F(OutputSequenceEndToEnd, RefusedFormatWritesNothing) {
  SetFormat(u"_%s");
  EXPECT_FALSE(RunJob(MakeDirectory(u"refused") + u"\\shot.png", 4));
  EXPECT_EQ(host.framesFetched, 0);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
    return 2;
  }
  // The build directory's path is ASCII, so widening each byte is enough.
  for (const char* c = argv[1]; *c != '\0'; ++c) {
    outputDirectory += static_cast<char16_t>(static_cast<unsigned char>(*c));
  }
  return RUN_ALL_TESTS();
}
