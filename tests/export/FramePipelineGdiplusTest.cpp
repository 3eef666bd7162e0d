// The parallel export through the real GDI+ (under Wine): every file must be
// byte for byte the file that the one-frame-at-a-time export writes, also
// when a frame fails part way or the user aborts part way.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "encode/GdiplusFrameWriter.h"
#include "export/OutputSequence.h"
#include "settings/ExportSettings.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 160;
constexpr int kHeight = 90;
constexpr int kFrameCount = 48;

// Frames that compress differently from one to the next: a moving soft
// gradient with a band of noise, some of it transparent.
std::vector<std::uint16_t> MakeFrame(int index) {
  std::vector<std::uint16_t> frame(static_cast<std::size_t>(kWidth) * kHeight * 4);
  std::uint32_t noise = 0x9E3779B9u * static_cast<std::uint32_t>(index + 1);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::uint16_t* const pixel = &frame[(static_cast<std::size_t>(y) * kWidth + x) * 4];
      noise = noise * 1664525u + 1013904223u;
      const bool inBand = y > 30 + index % 20 && y < 50 + index % 20;
      pixel[0] = static_cast<std::uint16_t>(0x3000 + ((x + index * 3) & 0x3FF));
      pixel[1] = static_cast<std::uint16_t>(inBand ? 0x2000 + (noise >> 22) : 0x3400 + y * 4);
      pixel[2] = static_cast<std::uint16_t>(0x2C00 + ((x * y + index) & 0x7FF));
      pixel[3] = static_cast<std::uint16_t>(x < 20 ? 0x0000 : x < 60 ? 0x3400 + x * 8 : 0x3C00);
    }
  }
  return frame;
}

struct Host {
  std::vector<std::vector<std::uint16_t>> frames;
  std::vector<std::uint16_t> handedOut;  // one buffer, refilled for every frame
  int abortAtFrame = -1;
  int lastProgress = -1;
  int framesFetched = 0;
};
Host host;

void* GetFrame(int frameIndex, std::uint32_t) {
  ++host.framesFetched;
  host.handedOut = host.frames[static_cast<std::size_t>(frameIndex)];
  return host.handedOut.data();
}
bool IsAborted() { return host.lastProgress == host.abortAtFrame; }
bool ReportProgress(int currentIndex, int) {
  // The host reuses its buffer: the last frame's pixels are gone.
  std::fill(host.handedOut.begin(), host.handedOut.end(), std::uint16_t{0x7E00});
  host.lastProgress = currentIndex;
  return true;
}

std::map<std::string, std::string> FilesIn(const fs::path& directory) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

class FramePipelineGdiplus : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (int i = 0; i < kFrameCount; ++i) allFrames_.push_back(MakeFrame(i));
    root_ = fs::temp_directory_path() / ("pevrosa-pipeline-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }
  void SetUp() override { exportSettings = ExportSettings{u"_%05d", 1}; }

  // Runs the job into a new folder `name` on `cores` cores (0: as the
  // entry point sees this machine); `prepare` may put things in the way.
  bool Export(const std::string& name, int cores, int abortAtFrame = -1,
              void (*prepare)(const fs::path&) = nullptr) {
    const fs::path directory = root_ / name;
    fs::create_directories(directory);
    if (prepare) prepare(directory);
    host = Host{};
    host.frames = allFrames_;
    host.abortAtFrame = abortAtFrame;
    savePath_ = (directory / "shot.png").wstring();
    OutputJob job{};
    job.width = kWidth;
    job.height = kHeight;
    job.frameCount = kFrameCount;
    job.savePath = reinterpret_cast<const HostText*>(savePath_.c_str());
    job.getFrame = GetFrame;
    job.isAborted = IsAborted;
    job.reportProgress = ReportProgress;
    if (cores == 0) return OutputSequence(&job);
    const ExportMachine machine = {.writer = &GdiplusFrameWriterPlatform(),
                                   .coreCount = cores,
                                   .availableMemoryBytes = 1ull << 32};
    return OutputSequenceOn(&job, machine);
  }

  static fs::path Folder(const std::string& name) { return root_ / name; }

  static inline std::vector<std::vector<std::uint16_t>> allFrames_;
  static inline fs::path root_;
  std::wstring savePath_;
};

// A folder where frame 20's file should go: its save fails.
void BlockFrame20(const fs::path& directory) { fs::create_directory(directory / "shot_00020.png"); }

TEST_F(FramePipelineGdiplus, EveryFileIsTheOneFrameAtATimeFile) {
  ASSERT_TRUE(Export("reference", 1));
  const auto reference = FilesIn(Folder("reference"));
  ASSERT_EQ(reference.size(), static_cast<std::size_t>(kFrameCount));

  ASSERT_TRUE(Export("eight-cores", 8));
  EXPECT_TRUE(FilesIn(Folder("eight-cores")) == reference);
  ASSERT_TRUE(Export("this-machine", 0));
  EXPECT_TRUE(FilesIn(Folder("this-machine")) == reference);
}

TEST_F(FramePipelineGdiplus, FailedFramePartWayStopsTheJobWithTheSameFiles) {
  ASSERT_TRUE(Export("full", 1));
  const auto full = FilesIn(Folder("full"));

  EXPECT_FALSE(Export("failing-reference", 1, -1, BlockFrame20));
  EXPECT_EQ(host.framesFetched, 21);
  EXPECT_FALSE(Export("failing", 8, -1, BlockFrame20));
  EXPECT_LT(host.framesFetched, kFrameCount);
  const auto written = FilesIn(Folder("failing"));
  // Frames 0 to 19 are all there; a frame fetched after 20 may be there too,
  // and whatever is there is the full export's file.
  for (int i = 0; i < 20; ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "shot_%05d.png", i);
    EXPECT_EQ(written.count(name), 1u) << name;
  }
  for (const auto& [name, bytes] : written) {
    EXPECT_TRUE(full.at(name) == bytes) << name;
  }
  // Every frame fetched but the failed one was still written.
  EXPECT_EQ(written.size(), static_cast<std::size_t>(host.framesFetched - 1));
}

TEST_F(FramePipelineGdiplus, AbortPartWayWritesTheFramesFetched) {
  ASSERT_TRUE(Export("abort-reference", 1, 17));
  const auto reference = FilesIn(Folder("abort-reference"));
  ASSERT_EQ(reference.size(), 17u);
  ASSERT_TRUE(Export("aborted", 8, 17));
  EXPECT_EQ(host.framesFetched, 17);
  EXPECT_TRUE(FilesIn(Folder("aborted")) == reference);
}

}  // namespace
