// The parallel export against a fake host and a fake GDI+ that record what
// they see. The one-frame-at-a-time export, with SavePngFrame over the same
// fake, is the reference: the parallel export must make the same host calls
// and write the same files, whatever order the workers finish in. Built
// with AddressSanitizer and with ThreadSanitizer.
#include "export/FramePipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "encode/SavePngFrameWith.h"
#include "export/OutputSequence.h"
#include "settings/BoundedText.h"
#include "settings/ExportSettings.h"

namespace {

constexpr int kWidth = 3;
constexpr int kHeight = 2;
constexpr int kPixelWords = kWidth * kHeight;

// ---- The fake GDI+ and global memory, called from every worker ----------

struct FakeBitmap {
  const std::uint32_t* pixels;
};

struct FakeWriter {
  std::mutex mutex;  // guards everything below

  // What the test asks for.
  bool startupFails = false;
  bool noPngEncoder = false;
  int buffersAllowed = INT_MAX;  // live buffers at most; then allocations fail
  std::set<int> framesWhoseSaveFails;
  std::chrono::milliseconds saveTime{0};
  bool saveTimeVaries = false;  // frames take 0 to 3 save times, so they finish out of order

  // What happened.
  int startups = 0;
  int liveStartups = 0;
  int liveBuffers = 0;
  std::multiset<const void*> buffersUnderBitmaps;
  int liveBitmaps = 0;
  int savesRunning = 0;
  int peakSavesRunning = 0;
  int bitmapsDeleted = 0;
  std::map<std::u16string, std::vector<std::uint32_t>> files;  // path -> pixels saved
  std::vector<std::string> faults;
};
FakeWriter* writer = nullptr;

int FrameIndexOfPath(const std::u16string& path) {
  // The number text is the last run of digits.
  const std::size_t end = path.find_last_of(u"0123456789");
  std::size_t begin = end;
  while (begin > 0 && path[begin - 1] >= u'0' && path[begin - 1] <= u'9') --begin;
  return std::stoi(std::string(path.begin() + static_cast<std::ptrdiff_t>(begin),
                               path.begin() + static_cast<std::ptrdiff_t>(end) + 1));
}

bool StartGdiplus(std::uintptr_t* token) {
  const std::lock_guard lock(writer->mutex);
  if (writer->startupFails) return false;
  ++writer->startups;
  ++writer->liveStartups;
  *token = 0x600D;
  return true;
}

void ShutdownGdiplus(std::uintptr_t token) {
  const std::lock_guard lock(writer->mutex);
  if (token != 0x600D) writer->faults.push_back("shut-down with a wrong token");
  if (writer->liveBitmaps != 0) writer->faults.push_back("GDI+ shut down under a bitmap");
  --writer->liveStartups;
}

void* AllocateFrameBuffer(std::size_t byteCount) {
  const std::lock_guard lock(writer->mutex);
  if (writer->liveBuffers >= writer->buffersAllowed) return nullptr;
  ++writer->liveBuffers;
  return std::calloc(byteCount, 1);
}

void FreeFrameBuffer(void* buffer) {
  const std::lock_guard lock(writer->mutex);
  if (writer->buffersUnderBitmaps.count(buffer) != 0) {
    writer->faults.push_back("buffer freed under its bitmap");
  }
  --writer->liveBuffers;
  std::free(buffer);
}

void* CreateBitmap(int width, int height, int stride, std::int32_t pixelFormat, void* scan0) {
  const std::lock_guard lock(writer->mutex);
  if (writer->liveStartups <= 0) writer->faults.push_back("bitmap made without GDI+");
  if (width != kWidth || height != kHeight || stride != kWidth * 4 ||
      pixelFormat != kPixelFormat32bppArgb) {
    writer->faults.push_back("bitmap of the wrong shape");
  }
  ++writer->liveBitmaps;
  writer->buffersUnderBitmaps.insert(scan0);
  return new FakeBitmap{static_cast<const std::uint32_t*>(scan0)};
}

std::int32_t TakeBitmapStatus(void*) { return kGdiplusOk; }

void DeleteBitmap(void* bitmap) {
  auto* const fake = static_cast<FakeBitmap*>(bitmap);
  const std::lock_guard lock(writer->mutex);
  writer->buffersUnderBitmaps.erase(writer->buffersUnderBitmaps.find(fake->pixels));
  --writer->liveBitmaps;
  ++writer->bitmapsDeleted;
  delete fake;
}

constexpr char16_t kPngMime[] = u"image/png";
constexpr char16_t kJpegMime[] = u"image/jpeg";

void GetEncoderListSize(std::uint32_t* count, std::uint32_t* byteSize) {
  *count = 1;
  *byteSize = sizeof(ImageCodecRecord);
}
void* AllocateEncoderList(std::size_t byteSize) { return std::malloc(byteSize); }
void FreeEncoderList(void* block) { std::free(block); }
std::int32_t GetEncoderList(std::uint32_t, std::uint32_t, void* block) {
  ImageCodecRecord record{};
  record.clsid.data1 = 0x557CF406;
  record.mimeType = writer->noPngEncoder ? kJpegMime : kPngMime;  // set before any thread runs
  std::memcpy(block, &record, sizeof(record));
  return kGdiplusOk;
}

std::int32_t SaveBitmap(void* bitmap, const char16_t* path, const EncoderClsid* encoder) {
  const std::u16string name = path;
  const int frameIndex = FrameIndexOfPath(name);
  std::chrono::milliseconds saveTime;
  {
    const std::lock_guard lock(writer->mutex);
    if (encoder->data1 != 0x557CF406) writer->faults.push_back("saved with a wrong encoder");
    if (writer->files.count(name) != 0) writer->faults.push_back("a file written twice");
    const std::uint32_t* const pixels = static_cast<FakeBitmap*>(bitmap)->pixels;
    writer->files[name].assign(pixels, pixels + kPixelWords);
    writer->peakSavesRunning = std::max(writer->peakSavesRunning, ++writer->savesRunning);
    saveTime = writer->saveTime * (writer->saveTimeVaries ? (frameIndex * 7) % 4 : 1);
    if (writer->framesWhoseSaveFails.count(frameIndex) != 0) saveTime = {};  // fails at once
  }
  std::this_thread::sleep_for(saveTime);
  const std::lock_guard lock(writer->mutex);
  --writer->savesRunning;
  return writer->framesWhoseSaveFails.count(frameIndex) == 0 ? kGdiplusOk : 7;  // Win32Error
}

constexpr FrameWriterPlatform kFakePlatform = {
    .startGdiplus = StartGdiplus,
    .shutdownGdiplus = ShutdownGdiplus,
    .allocateFrameBuffer = AllocateFrameBuffer,
    .freeFrameBuffer = FreeFrameBuffer,
    .createBitmap = CreateBitmap,
    .takeBitmapStatus = TakeBitmapStatus,
    .deleteBitmap = DeleteBitmap,
    .getEncoderListSize = GetEncoderListSize,
    .allocateEncoderList = AllocateEncoderList,
    .freeEncoderList = FreeEncoderList,
    .getEncoderList = GetEncoderList,
    .saveBitmap = SaveBitmap,
};

// ---- The fake host: its callbacks must all come on the host's thread ----

struct FakeHost {
  std::thread::id thread;
  std::vector<std::string> calls;
  int abortAtFrame = -1;
  int nullFrameAt = -1;
  std::function<void(int frameIndex)> onGetFrame;  // runs inside getFrame
  int progressIndex = -1;
  int framesFetched = 0;
  int peakFramesInFlight = 0;  // fetched and not yet finished, as getFrame returns
  // One frame buffer, reused: the host scribbles over it at every call, so a
  // frame converted after the host was called again shows it.
  std::array<std::uint16_t, kPixelWords * 4> pixels{};
};
FakeHost* host = nullptr;

void Record(std::string call) {
  if (std::this_thread::get_id() != host->thread) {
    call += " off the host's thread";
  }
  host->calls.push_back(std::move(call));
  host->pixels.fill(0x7E00);  // NaN: converts to 0
}

void* GetFrame(int frameIndex, std::uint32_t formatCode) {
  Record("getFrame(" + std::to_string(frameIndex) + ", " +
         (formatCode == kFrameFormatHf64 ? "HF64" : std::to_string(formatCode)) + ")");
  if (host->onGetFrame) host->onGetFrame(frameIndex);
  if (frameIndex == host->nullFrameAt) return nullptr;
  {
    const std::lock_guard lock(writer->mutex);
    ++host->framesFetched;
    host->peakFramesInFlight =
        std::max(host->peakFramesInFlight, host->framesFetched - writer->bitmapsDeleted);
  }
  // Each frame's pixels differ, and half of them depend on the division.
  for (int p = 0; p < kPixelWords; ++p) {
    std::uint16_t* const pixel = &host->pixels[static_cast<std::size_t>(p) * 4];
    pixel[0] = static_cast<std::uint16_t>(0x2C00 + frameIndex * 16 + p);
    pixel[1] = static_cast<std::uint16_t>(0x3000 + p * 64);
    pixel[2] = static_cast<std::uint16_t>(0x2000 + frameIndex);
    pixel[3] = p % 2 == 0 ? 0x3C00 : static_cast<std::uint16_t>(0x3800 + p * 32);
  }
  return host->pixels.data();
}

bool IsAborted() {
  Record("isAborted()");
  return host->abortAtFrame >= 0 && host->progressIndex == host->abortAtFrame;
}

bool ReportProgress(int currentIndex, int total) {
  Record("progress(" + std::to_string(currentIndex) + ", " + std::to_string(total) + ")");
  host->progressIndex = currentIndex;
  return true;
}

}  // namespace

// The one-frame-at-a-time export writes through the same fake.
FrameSaveResult SavePngFrame(const std::uint16_t* frame, int width, int height,
                             const char16_t* path, int divideRgbByAlpha) {
  return SavePngFrameWith(kFakePlatform, frame, width, height, path, divideRgbByAlpha);
}

namespace {

// How a job is set up; applied afresh to a fresh fake for each run.
struct Scenario {
  int frameCount = 24;
  std::function<void(FakeWriter&)> setUpWriter = [](FakeWriter&) {};
  std::function<void(FakeHost&)> setUpHost = [](FakeHost&) {};
};

struct ExportRun {
  bool result = false;
  std::vector<std::string> calls;
  std::map<std::u16string, std::vector<std::uint32_t>> files;
  int startups = 0;
  int peakSavesRunning = 0;
  int peakFramesInFlight = 0;
  int framesFetched = 0;
  std::vector<std::string> faults;
};

class FramePipelineTest : public testing::Test {
 protected:
  void SetUp() override { savedSettings_ = exportSettings; }
  void TearDown() override { exportSettings = savedSettings_; }

  // The job on a machine of `coreCount` cores with plenty of memory.
  static ExportRun RunOn(int coreCount, const Scenario& scenario) {
    exportSettings = ExportSettings{u"_%05d", 1};
    FakeWriter fakeWriter;
    FakeHost fakeHost;
    fakeHost.thread = std::this_thread::get_id();
    scenario.setUpWriter(fakeWriter);
    scenario.setUpHost(fakeHost);
    writer = &fakeWriter;
    host = &fakeHost;

    OutputJob job{};
    job.width = kWidth;
    job.height = kHeight;
    job.frameCount = scenario.frameCount;
    job.savePath = u"D:\\seq\\shot.png";
    job.getFrame = GetFrame;
    job.isAborted = IsAborted;
    job.reportProgress = ReportProgress;
    const ExportMachine machine = {
        .writer = &kFakePlatform, .coreCount = coreCount, .availableMemoryBytes = 1ull << 34};

    ExportRun run;
    run.result = OutputSequenceOn(&job, machine);
    // Whatever the workers did happened before the export returned; nothing
    // of theirs may be left.
    const std::lock_guard lock(fakeWriter.mutex);
    run.calls = fakeHost.calls;
    run.files = fakeWriter.files;
    run.startups = fakeWriter.startups;
    run.peakSavesRunning = fakeWriter.peakSavesRunning;
    run.peakFramesInFlight = fakeHost.peakFramesInFlight;
    run.framesFetched = fakeHost.framesFetched;
    run.faults = fakeWriter.faults;
    if (fakeWriter.liveBuffers != 0) run.faults.push_back("buffers left");
    if (fakeWriter.liveBitmaps != 0) run.faults.push_back("bitmaps left");
    if (fakeWriter.liveStartups != 0) run.faults.push_back("GDI+ left started");
    if (fakeWriter.savesRunning != 0) run.faults.push_back("a save still running");
    writer = nullptr;
    host = nullptr;
    return run;
  }

  static std::vector<std::string> CallsOfFrames(int firstFrames, int frameCount) {
    std::vector<std::string> calls;
    for (int i = 0; i < firstFrames; ++i) {
      calls.push_back("progress(" + std::to_string(i) + ", " + std::to_string(frameCount) + ")");
      calls.push_back("isAborted()");
      calls.push_back("getFrame(" + std::to_string(i) + ", HF64)");
    }
    return calls;
  }

  static std::set<std::u16string> PathsOfFrames(int firstFrames) {
    std::set<std::u16string> paths;
    for (int i = 0; i < firstFrames; ++i) {
      std::u16string number = u"00000";
      for (int value = i, at = 4; value > 0; value /= 10, --at) {
        number[static_cast<std::size_t>(at)] = static_cast<char16_t>(u'0' + value % 10);
      }
      paths.insert(u"D:\\seq\\shot_" + number + u".png");
    }
    return paths;
  }

  static std::set<std::u16string> Paths(const ExportRun& run) {
    std::set<std::u16string> paths;
    for (const auto& [path, pixels] : run.files) paths.insert(path);
    return paths;
  }

 private:
  ExportSettings savedSettings_{};
};

TEST(FramePipelinePlanTest, ThreadsFollowCoresAndFramesInFlightFitMemory) {
  constexpr std::size_t k1080p = 1920 * 1080 * 4;
  constexpr std::size_t k2160p = 3840 * 2160 * 4;
  constexpr std::uint64_t kGiB = 1ull << 30;
  struct Case {
    const char* machine;
    int cores;
    std::uint64_t memory;
    std::size_t frameBytes;
    int frameCount;
    FramePipelinePlan plan;
  };
  const Case cases[] = {
      {"one core", 1, 16 * kGiB, k1080p, 100, {1, 1}},
      {"a one-frame job", 8, 16 * kGiB, k1080p, 1, {1, 1}},
      {"two cores", 2, 16 * kGiB, k1080p, 100, {2, 3}},
      {"eight cores", 8, 16 * kGiB, k1080p, 100, {8, 10}},
      {"sixteen cores", 16, 16 * kGiB, k1080p, 100, {16, 20}},
      {"a short job", 16, 16 * kGiB, k1080p, 5, {5, 5}},
      {"more cores than threads pay", 256, 64 * kGiB, k1080p, 1000, {64, 80}},
      // Buffers take at most a quarter of the free memory: 512 MiB / 33 MB.
      {"32 cores, 2 GiB free, 2160p", 32, 2 * kGiB, k2160p, 1000, {16, 16}},
      {"32 cores, 16 GiB free, 2160p", 32, 16 * kGiB, k2160p, 1000, {32, 40}},
      {"2 cores, 512 MiB free, 2160p", 2, kGiB / 2, k2160p, 1000, {2, 3}},
      {"2 cores, 200 MiB free, 2160p", 2, 200u << 20, k2160p, 1000, {1, 1}},
      {"nothing known of the memory", 8, 0, k1080p, 100, {1, 1}},
      {"an empty frame", 8, 16 * kGiB, 0, 100, {1, 1}},
  };
  for (const Case& c : cases) {
    const FramePipelinePlan plan = PlanFramePipeline(c.cores, c.memory, c.frameBytes, c.frameCount);
    EXPECT_EQ(plan.encodingThreads, c.plan.encodingThreads) << c.machine;
    EXPECT_EQ(plan.framesInFlight, c.plan.framesInFlight) << c.machine;
  }
}

TEST_F(FramePipelineTest, SameCallsAndFilesAsOneFrameAtATime) {
  // The settings change part way, as far as the host can make them: each
  // frame must use the settings read when it was fetched.
  Scenario scenario;
  scenario.frameCount = 40;
  scenario.setUpWriter = [](FakeWriter& w) {
    w.saveTime = std::chrono::milliseconds(2);
    w.saveTimeVaries = true;
  };
  scenario.setUpHost = [](FakeHost& h) {
    h.onGetFrame = [](int frameIndex) {
      if (frameIndex == 10) exportSettings.divideRgbByAlpha = 0;
      if (frameIndex == 20) BoundedCopy(exportSettings.numberFormat, kNumberFormatCapacity, u"-%03d");
      if (frameIndex == 30) exportSettings.divideRgbByAlpha = 1;
    };
  };
  const ExportRun reference = RunOn(1, scenario);
  ASSERT_TRUE(reference.result);
  ASSERT_EQ(reference.files.size(), 40u);
  EXPECT_EQ(reference.startups, 40);  // the reference starts GDI+ per frame

  for (const int cores : {2, 3, 8, 16}) {
    const ExportRun run = RunOn(cores, scenario);
    EXPECT_TRUE(run.result) << cores << " cores";
    EXPECT_EQ(run.calls, reference.calls) << cores << " cores";
    EXPECT_EQ(run.files, reference.files) << cores << " cores";
    EXPECT_EQ(run.startups, 1) << cores << " cores";
    EXPECT_GE(run.peakSavesRunning, 2) << cores << " cores";
    EXPECT_LE(run.peakSavesRunning, cores) << cores << " cores";
    EXPECT_EQ(run.faults, std::vector<std::string>{}) << cores << " cores";
  }
}

TEST_F(FramePipelineTest, OneFrameJobsAndShortJobsMatchTheReference) {
  for (const int frameCount : {1, 2, 3}) {
    Scenario scenario;
    scenario.frameCount = frameCount;
    const ExportRun reference = RunOn(1, scenario);
    const ExportRun run = RunOn(8, scenario);
    EXPECT_TRUE(run.result) << frameCount;
    EXPECT_EQ(run.calls, reference.calls) << frameCount;
    EXPECT_EQ(run.files, reference.files) << frameCount;
    EXPECT_EQ(run.startups, 1) << frameCount;
    EXPECT_EQ(run.faults, std::vector<std::string>{}) << frameCount;
  }
}

TEST_F(FramePipelineTest, FetchingWaitsWhileEveryFrameInFlightIsBeingWritten) {
  Scenario scenario;
  scenario.frameCount = 16;
  scenario.setUpWriter = [](FakeWriter& w) { w.saveTime = std::chrono::milliseconds(30); };
  const FramePipelinePlan plan = PlanFramePipeline(3, 1ull << 34, kPixelWords * 4, 16);
  ASSERT_EQ(plan.encodingThreads, 3);
  ASSERT_EQ(plan.framesInFlight, 4);

  const ExportRun run = RunOn(3, scenario);
  EXPECT_TRUE(run.result);
  EXPECT_EQ(run.files.size(), 16u);
  EXPECT_EQ(run.peakFramesInFlight, plan.framesInFlight);
  EXPECT_EQ(run.peakSavesRunning, plan.encodingThreads);
  EXPECT_EQ(run.faults, std::vector<std::string>{});
}

TEST_F(FramePipelineTest, FewerBuffersThanPlannedBoundTheFramesInFlight) {
  Scenario scenario;
  scenario.frameCount = 12;
  scenario.setUpWriter = [](FakeWriter& w) {
    w.buffersAllowed = 2;
    w.saveTime = std::chrono::milliseconds(5);
  };
  const ExportRun reference = RunOn(1, scenario);
  const ExportRun run = RunOn(8, scenario);
  EXPECT_TRUE(run.result);
  EXPECT_EQ(run.files, reference.files);
  EXPECT_EQ(run.calls, reference.calls);
  EXPECT_EQ(run.startups, 1);
  EXPECT_LE(run.peakFramesInFlight, 2);
  EXPECT_EQ(run.faults, std::vector<std::string>{});
}

TEST_F(FramePipelineTest, FailedSaveStopsTheFetchingAndFinishesTheFramesInFlight) {
  // Frame 5 fails at once while the others take their time, so no later
  // frame can finish and free a buffer before the failure is known.
  Scenario scenario;
  scenario.frameCount = 40;
  scenario.setUpWriter = [](FakeWriter& w) {
    w.saveTime = std::chrono::milliseconds(50);
    w.framesWhoseSaveFails = {5};
  };
  const int framesInFlight = PlanFramePipeline(4, 1ull << 34, kPixelWords * 4, 40).framesInFlight;
  const ExportRun run = RunOn(4, scenario);
  EXPECT_FALSE(run.result);
  // Frames 0 to 4, frame 5, and what the other buffers held while it failed.
  EXPECT_GE(run.framesFetched, 6);
  EXPECT_LE(run.framesFetched, 5 + framesInFlight);
  EXPECT_EQ(run.calls, CallsOfFrames(run.framesFetched, 40));
  // Every frame fetched was written, the failed one included.
  EXPECT_EQ(Paths(run), PathsOfFrames(run.framesFetched));
  EXPECT_EQ(run.faults, std::vector<std::string>{});
}

TEST_F(FramePipelineTest, FailuresOnTheHostsThreadStopAtOnce) {
  struct Case {
    const char* failure;
    std::function<void(FakeHost&)> setUpHost;
  };
  const Case cases[] = {
      {"null frame at 6", [](FakeHost& h) { h.nullFrameAt = 6; }},
      {"number text too long at 6",
       [](FakeHost& h) {
         h.onGetFrame = [](int frameIndex) {
           if (frameIndex == 6) {
             BoundedCopy(exportSettings.numberFormat, kNumberFormatCapacity, u"%0300d");
           }
         };
       }},
  };
  for (const Case& c : cases) {
    Scenario scenario;
    scenario.frameCount = 20;
    scenario.setUpWriter = [](FakeWriter& w) { w.saveTime = std::chrono::milliseconds(2); };
    scenario.setUpHost = c.setUpHost;
    const ExportRun reference = RunOn(1, scenario);
    const ExportRun run = RunOn(4, scenario);
    EXPECT_FALSE(run.result) << c.failure;
    EXPECT_EQ(run.calls, CallsOfFrames(7, 20)) << c.failure;
    EXPECT_EQ(run.calls, reference.calls) << c.failure;
    EXPECT_EQ(run.files, reference.files) << c.failure;
    EXPECT_EQ(Paths(run), PathsOfFrames(6)) << c.failure;
    EXPECT_EQ(run.faults, std::vector<std::string>{}) << c.failure;
  }
}

TEST_F(FramePipelineTest, AbortWritesEveryFrameFetchedAndSucceeds) {
  for (const int abortAt : {0, 1, 7}) {
    Scenario scenario;
    scenario.frameCount = 20;
    scenario.setUpWriter = [](FakeWriter& w) { w.saveTime = std::chrono::milliseconds(10); };
    scenario.setUpHost = [abortAt](FakeHost& h) { h.abortAtFrame = abortAt; };
    const ExportRun reference = RunOn(1, scenario);
    const ExportRun run = RunOn(4, scenario);
    EXPECT_TRUE(run.result) << abortAt;
    EXPECT_EQ(run.calls, reference.calls) << abortAt;
    EXPECT_EQ(run.files, reference.files) << abortAt;
    EXPECT_EQ(Paths(run), PathsOfFrames(abortAt)) << abortAt;
    EXPECT_EQ(run.faults, std::vector<std::string>{}) << abortAt;
  }
}

TEST_F(FramePipelineTest, WhatThePipelineCannotGetLeavesTheJobToTheReference) {
  struct Case {
    const char* missing;
    std::function<void(FakeWriter&)> setUpWriter;
    bool result;
  };
  const Case cases[] = {
      {"GDI+ does not start", [](FakeWriter& w) { w.startupFails = true; }, false},
      {"no PNG encoder", [](FakeWriter& w) { w.noPngEncoder = true; }, false},
      {"a single buffer", [](FakeWriter& w) { w.buffersAllowed = 1; }, true},
      {"no buffer at all", [](FakeWriter& w) { w.buffersAllowed = 0; }, false},
  };
  for (const Case& c : cases) {
    Scenario scenario;
    scenario.frameCount = 5;
    scenario.setUpWriter = c.setUpWriter;
    const ExportRun reference = RunOn(1, scenario);
    const ExportRun run = RunOn(4, scenario);
    EXPECT_EQ(run.result, c.result) << c.missing;
    EXPECT_EQ(reference.result, c.result) << c.missing;
    EXPECT_EQ(run.calls, reference.calls) << c.missing;
    EXPECT_EQ(run.files, reference.files) << c.missing;
    EXPECT_EQ(run.faults, std::vector<std::string>{}) << c.missing;
  }
}

}  // namespace
