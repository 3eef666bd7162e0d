#include "encode/SavePngFrameWith.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "encode/ConvertFrameToArgb.h"
#include "encode/FindPngEncoder.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// What the fake platform is told to do wrong; everything succeeds by default.
struct Faults {
  bool startupFails = false;
  bool frameBufferFails = false;
  bool bitmapObjectFails = false;
  std::int32_t bitmapStatus = kGdiplusOk;
  bool encoderListAllocationFails = false;
  std::int32_t encoderListStatus = kGdiplusOk;
  std::int32_t saveStatus = kGdiplusOk;
};

struct Encoder {
  const char16_t* mimeType;
  std::uint32_t id;  // stands for the CLSID, in its first field
};

// The usual list, with the PNG encoder neither first nor last.
const std::vector<Encoder> kUsualEncoders = {
    {u"image/bmp", 1}, {u"image/jpeg", 2}, {u"image/gif", 3}, {u"image/png", 4}, {u"image/tiff", 5}};

constexpr std::uintptr_t kToken = 0x5EED;
constexpr std::int32_t kInvalidParameter = 2;

struct FakeBitmap {
  std::int32_t lastStatus;
};

// The recording fake. Memory comes from the C heap so that AddressSanitizer
// sees any leak, double free or read after free in the writer.
struct FakePlatform {
  Faults faults;
  std::vector<Encoder> encoders = kUsualEncoders;

  std::vector<std::string> calls;
  int liveStartups = 0;
  int liveBuffers = 0;
  int liveBitmaps = 0;
  int liveEncoderLists = 0;
  std::uintptr_t shutdownToken = 0;
  void* buffer = nullptr;
  std::size_t bufferBytes = 0;
  void* bitmapScan0 = nullptr;
  std::vector<std::uint32_t> bufferAtFree;
  void* encoderList = nullptr;
  std::uint32_t reportedCount = 0;
  std::uint32_t reportedByteSize = 0;
  const char16_t* savedPath = nullptr;
  std::uint32_t savedEncoderId = 0;
};

FakePlatform fake;

bool FakeStartGdiplus(std::uintptr_t* token) {
  fake.calls.push_back("GdiplusStartup");
  if (fake.faults.startupFails) return false;
  *token = kToken;
  ++fake.liveStartups;
  return true;
}

void FakeShutdownGdiplus(std::uintptr_t token) {
  fake.calls.push_back("GdiplusShutdown");
  fake.shutdownToken = token;
  --fake.liveStartups;
}

void* FakeAllocateFrameBuffer(std::size_t byteCount) {
  fake.calls.push_back("GlobalAlloc " + std::to_string(byteCount));
  fake.bufferBytes = byteCount;
  if (fake.faults.frameBufferFails) return nullptr;
  // At least one byte, so that an empty buffer still has an address.
  fake.buffer = std::calloc(byteCount == 0 ? 1 : byteCount, 1);
  ++fake.liveBuffers;
  return fake.buffer;
}

void FakeFreeFrameBuffer(void* buffer) {
  fake.calls.push_back("GlobalFree");
  EXPECT_EQ(buffer, fake.buffer);
  const auto* words = static_cast<const std::uint32_t*>(buffer);
  fake.bufferAtFree.assign(words, words + fake.bufferBytes / 4);
  std::free(buffer);
  --fake.liveBuffers;
}

void* FakeCreateBitmap(int width, int height, int stride, std::int32_t pixelFormat, void* scan0) {
  char text[96];
  std::snprintf(text, sizeof text, "CreateBitmap %dx%d stride %d format 0x%X", width, height, stride,
                static_cast<unsigned>(pixelFormat));
  fake.calls.push_back(text);
  fake.bitmapScan0 = scan0;
  if (fake.faults.bitmapObjectFails) return nullptr;
  ++fake.liveBitmaps;
  // Like GDI+, an empty bitmap is refused.
  const bool empty = width <= 0 || height <= 0;
  return new FakeBitmap{empty ? kInvalidParameter : fake.faults.bitmapStatus};
}

std::int32_t FakeTakeBitmapStatus(void* bitmap) {
  fake.calls.push_back("TakeBitmapStatus");
  auto* object = static_cast<FakeBitmap*>(bitmap);
  const std::int32_t status = object->lastStatus;
  object->lastStatus = kGdiplusOk;
  return status;
}

void FakeDeleteBitmap(void* bitmap) {
  fake.calls.push_back("DeleteBitmap");
  delete static_cast<FakeBitmap*>(bitmap);
  --fake.liveBitmaps;
}

// GDI+ puts the texts into the same block, after the records.
std::uint32_t EncoderListByteSize(const std::vector<Encoder>& encoders) {
  std::size_t size = encoders.size() * sizeof(ImageCodecRecord);
  for (const Encoder& encoder : encoders) {
    size += (std::char_traits<char16_t>::length(encoder.mimeType) + 1) * sizeof(char16_t);
  }
  return static_cast<std::uint32_t>(size);
}

void FakeGetEncoderListSize(std::uint32_t* count, std::uint32_t* byteSize) {
  fake.calls.push_back("GetEncoderListSize");
  EXPECT_EQ(*count, 0u) << "the count is preset to 0";
  EXPECT_EQ(*byteSize, 0u) << "the byte size is preset to 0";
  fake.reportedCount = static_cast<std::uint32_t>(fake.encoders.size());
  fake.reportedByteSize = EncoderListByteSize(fake.encoders);
  *count = fake.reportedCount;
  *byteSize = fake.reportedByteSize;
}

void* FakeAllocateEncoderList(std::size_t byteSize) {
  fake.calls.push_back("AllocateEncoderList " + std::to_string(byteSize));
  if (fake.faults.encoderListAllocationFails) return nullptr;
  // Garbage, as heap memory may hold: walking an unfilled block would
  // follow wild text pointers.
  fake.encoderList = std::malloc(byteSize);
  std::memset(fake.encoderList, 0xA5, byteSize);
  ++fake.liveEncoderLists;
  return fake.encoderList;
}

void FakeFreeEncoderList(void* block) {
  fake.calls.push_back("FreeEncoderList");
  EXPECT_EQ(block, fake.encoderList);
  std::free(block);
  --fake.liveEncoderLists;
}

std::int32_t FakeGetEncoderList(std::uint32_t count, std::uint32_t byteSize, void* block) {
  fake.calls.push_back("GetImageEncoders");
  EXPECT_EQ(count, fake.reportedCount);
  EXPECT_EQ(byteSize, fake.reportedByteSize);
  EXPECT_EQ(block, fake.encoderList);
  if (fake.faults.encoderListStatus != kGdiplusOk) return fake.faults.encoderListStatus;
  auto* records = static_cast<ImageCodecRecord*>(block);
  auto* text = reinterpret_cast<char16_t*>(records + fake.encoders.size());
  for (std::size_t i = 0; i < fake.encoders.size(); ++i) {
    records[i] = ImageCodecRecord{};
    records[i].clsid.data1 = fake.encoders[i].id;
    records[i].mimeType = text;
    const std::size_t length = std::char_traits<char16_t>::length(fake.encoders[i].mimeType) + 1;
    std::char_traits<char16_t>::copy(text, fake.encoders[i].mimeType, length);
    text += length;
  }
  return kGdiplusOk;
}

std::int32_t FakeSaveBitmap(void*, const char16_t* path, const EncoderClsid* encoder) {
  fake.calls.push_back("Save");
  fake.savedPath = path;
  fake.savedEncoderId = encoder->data1;
  return fake.faults.saveStatus;
}

constexpr FrameWriterPlatform kFakePlatform = {
    .startGdiplus = FakeStartGdiplus,
    .shutdownGdiplus = FakeShutdownGdiplus,
    .allocateFrameBuffer = FakeAllocateFrameBuffer,
    .freeFrameBuffer = FakeFreeFrameBuffer,
    .createBitmap = FakeCreateBitmap,
    .takeBitmapStatus = FakeTakeBitmapStatus,
    .deleteBitmap = FakeDeleteBitmap,
    .getEncoderListSize = FakeGetEncoderListSize,
    .allocateEncoderList = FakeAllocateEncoderList,
    .freeEncoderList = FakeFreeEncoderList,
    .getEncoderList = FakeGetEncoderList,
    .saveBitmap = FakeSaveBitmap,
};

// The 2 x 3 frame: distinct pixels, among them one whose colour the
// division changes and a fully transparent one with colour.
const std::vector<std::uint16_t> kFrame2x3 = {
    0x3C00, 0x0000, 0x0000, 0x3C00,  0x0000, 0x3C00, 0x0000, 0x3C00,  // red, green
    0x3400, 0x3000, 0x0000, 0x3800,  0x3C00, 0x3800, 0x0000, 0x0000,  // half alpha, transparent
    0x0000, 0x0000, 0x3C00, 0x3C00,  0x3800, 0x3800, 0x3800, 0x3C00,  // blue, grey
};
const char16_t kPath[] = u"D:\\seq\\shot_00001.png";

std::vector<std::uint32_t> Converted(const std::vector<std::uint16_t>& frame, int width,
                                     int height, int divide) {
  std::vector<std::uint32_t> words(static_cast<std::size_t>(width) * height);
  ConvertFrameToArgb(frame.data(), width, height, divide, words.data());
  return words;
}

class SavePngFrameTest : public ::testing::Test {
 protected:
  void SetUp() override { fake = FakePlatform{}; }

  // Whatever the path, nothing acquired may be left over.
  void TearDown() override {
    EXPECT_EQ(fake.liveStartups, 0) << "a GDI+ start-up was not shut down";
    EXPECT_EQ(fake.liveBuffers, 0) << "the frame buffer was not freed";
    EXPECT_EQ(fake.liveBitmaps, 0) << "the bitmap was not deleted";
    EXPECT_EQ(fake.liveEncoderLists, 0) << "the encoder list was not freed";
  }
};

// The calls of a call that gets as far as the bitmap, for the 2 x 3 frame.
const std::vector<std::string> kUpToBitmap = {
    "GdiplusStartup", "GlobalAlloc 24", "CreateBitmap 2x3 stride 8 format 0x26200A",
    "TakeBitmapStatus"};
std::string EncoderListAllocation(const std::vector<Encoder>& encoders) {
  return "AllocateEncoderList " + std::to_string(EncoderListByteSize(encoders));
}
const std::vector<std::string> kEncoderLookup = {
    "GetEncoderListSize", EncoderListAllocation(kUsualEncoders), "GetImageEncoders",
    "FreeEncoderList"};
const std::vector<std::string> kCleanUp = {"DeleteBitmap", "GlobalFree", "GdiplusShutdown"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> joined;
  for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

struct ResultCase {
  const char* name;
  Faults faults;
  std::vector<Encoder> encoders;
  FrameSaveResult expected;
  std::vector<std::string> calls;
};

TEST_F(SavePngFrameTest, EachResultComesWithItsCallsAndCleanUp) {
  const std::vector<ResultCase> cases = {
      {"saved", {}, kUsualEncoders, FrameSaveResult::saved,
       Join({kUpToBitmap, kEncoderLookup, {"Save"}, kCleanUp})},
      {"frame buffer not allocated", {.frameBufferFails = true}, kUsualEncoders,
       FrameSaveResult::bufferNotAllocated, {"GdiplusStartup", "GlobalAlloc 24", "GdiplusShutdown"}},
      {"no memory for the bitmap object", {.bitmapObjectFails = true}, kUsualEncoders,
       FrameSaveResult::bitmapNotCreated,
       {"GdiplusStartup", "GlobalAlloc 24", "CreateBitmap 2x3 stride 8 format 0x26200A",
        "GlobalFree", "GdiplusShutdown"}},
      {"bitmap creation refused", {.bitmapStatus = 3}, kUsualEncoders,
       FrameSaveResult::bitmapNotCreated, Join({kUpToBitmap, kCleanUp})},
      // No usable token: GDI+ is neither used nor shut down.
      {"start-up failed", {.startupFails = true}, kUsualEncoders,
       FrameSaveResult::bitmapNotCreated, {"GdiplusStartup", "GlobalAlloc 24", "GlobalFree"}},
      {"start-up failed, then no buffer", {.startupFails = true, .frameBufferFails = true},
       kUsualEncoders, FrameSaveResult::bufferNotAllocated, {"GdiplusStartup", "GlobalAlloc 24"}},
      {"empty encoder list", {}, {}, FrameSaveResult::encoderNotFound,
       Join({kUpToBitmap, {"GetEncoderListSize"}, kCleanUp})},
      {"no PNG encoder", {}, {{u"image/bmp", 1}, {u"image/jpeg", 2}},
       FrameSaveResult::encoderNotFound,
       Join({kUpToBitmap,
             {"GetEncoderListSize", EncoderListAllocation({{u"image/bmp", 1}, {u"image/jpeg", 2}}),
              "GetImageEncoders", "FreeEncoderList"},
             kCleanUp})},
      {"encoder list not allocated", {.encoderListAllocationFails = true}, kUsualEncoders,
       FrameSaveResult::encoderNotFound,
       Join({kUpToBitmap, {"GetEncoderListSize", kEncoderLookup[1]}, kCleanUp})},
      // The block was never filled, so it must not be walked.
      {"encoder list query failed", {.encoderListStatus = 1}, kUsualEncoders,
       FrameSaveResult::encoderNotFound, Join({kUpToBitmap, kEncoderLookup, kCleanUp})},
      {"save failed", {.saveStatus = 10}, kUsualEncoders, FrameSaveResult::saveFailed,
       Join({kUpToBitmap, kEncoderLookup, {"Save"}, kCleanUp})},
  };
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(c.name);
    fake = FakePlatform{};
    fake.faults = c.faults;
    fake.encoders = c.encoders;
    EXPECT_EQ(SavePngFrameWith(kFakePlatform, kFrame2x3.data(), 2, 3, kPath, 1), c.expected);
    EXPECT_THAT(fake.calls, ElementsAreArray(c.calls));
    EXPECT_EQ(fake.liveStartups + fake.liveBuffers + fake.liveBitmaps + fake.liveEncoderLists, 0);
    if (!c.faults.startupFails) {
      EXPECT_EQ(fake.shutdownToken, kToken);
    }
    // Whenever a buffer was had, the frame was converted into it.
    if (c.expected != FrameSaveResult::bufferNotAllocated) {
      EXPECT_EQ(fake.bufferAtFree, Converted(kFrame2x3, 2, 3, 1));
    }
  }
}

TEST_F(SavePngFrameTest, NullFrameOrPathDoesNothingAtAll) {
  EXPECT_EQ(SavePngFrameWith(kFakePlatform, nullptr, 2, 3, kPath, 1),
            FrameSaveResult::nullArgument);
  EXPECT_EQ(SavePngFrameWith(kFakePlatform, kFrame2x3.data(), 2, 3, nullptr, 1),
            FrameSaveResult::nullArgument);
  EXPECT_THAT(fake.calls, IsEmpty());
}

TEST_F(SavePngFrameTest, BitmapIsMadeOverTheConvertedBufferAndSavedAtThePath) {
  for (const int divide : {1, 0}) {
    SCOPED_TRACE(divide);
    fake = FakePlatform{};
    ASSERT_EQ(SavePngFrameWith(kFakePlatform, kFrame2x3.data(), 2, 3, kPath, divide),
              FrameSaveResult::saved);
    EXPECT_EQ(fake.bufferBytes, 24u);
    EXPECT_EQ(fake.calls[2], "CreateBitmap 2x3 stride 8 format 0x26200A");
    EXPECT_EQ(fake.bitmapScan0, fake.buffer) << "the bitmap must read the buffer in place";
    EXPECT_EQ(fake.bufferAtFree, Converted(kFrame2x3, 2, 3, divide));
    EXPECT_EQ(fake.savedPath, kPath);
    EXPECT_EQ(fake.savedEncoderId, 4u);
  }
  // The division shows in the half-alpha pixel; the transparent one keeps its colour.
  EXPECT_EQ(Converted(kFrame2x3, 2, 3, 1)[2], 0x80804000u);
  EXPECT_EQ(Converted(kFrame2x3, 2, 3, 0)[2], 0x80402000u);
  EXPECT_EQ(Converted(kFrame2x3, 2, 3, 1)[3], 0x00FF8000u);
}

struct SizeCase {
  const char* name;
  int width;
  int height;
  FrameSaveResult expected;
  std::vector<std::string> calls;
};

// The frame behind these sizes is one pixel, so converting anything for a
// refused size would read past it and trip AddressSanitizer.
TEST_F(SavePngFrameTest, SizesOutsideTheBufferLimitAreRefusedBeforeConverting) {
  const std::vector<SizeCase> cases = {
      // 2^31 bytes: one past the largest 32-bit signed count.
      {"just above the limit", 536870912, 1, FrameSaveResult::bufferNotAllocated,
       {"GdiplusStartup", "GdiplusShutdown"}},
      // 2^34 bytes, which a 32-bit product would wrap to 0.
      {"wraps to zero", 65536, 65536, FrameSaveResult::bufferNotAllocated,
       {"GdiplusStartup", "GdiplusShutdown"}},
      {"width x height overflows", 46341, 46341, FrameSaveResult::bufferNotAllocated,
       {"GdiplusStartup", "GdiplusShutdown"}},
      {"negative width", -2, 3, FrameSaveResult::bufferNotAllocated,
       {"GdiplusStartup", "GdiplusShutdown"}},
      {"negative height", 2, -3, FrameSaveResult::bufferNotAllocated,
       {"GdiplusStartup", "GdiplusShutdown"}},
      {"smallest width", -2147483647 - 1, 1, FrameSaveResult::bufferNotAllocated,
       {"GdiplusStartup", "GdiplusShutdown"}},
      // The largest count that is asked for (the fake then has no memory).
      {"at the limit", 536870911, 1, FrameSaveResult::bufferNotAllocated,
       {"GdiplusStartup", "GlobalAlloc 2147483644", "GdiplusShutdown"}},
      // Two negative sizes make a positive count: the buffer is had, nothing
      // is converted, and it is GDI+ that refuses the bitmap.
      {"both negative", -2, -3, FrameSaveResult::bitmapNotCreated,
       {"GdiplusStartup", "GlobalAlloc 24", "CreateBitmap -2x-3 stride -8 format 0x26200A",
        "TakeBitmapStatus", "DeleteBitmap", "GlobalFree", "GdiplusShutdown"}},
      // An empty frame: whatever the allocation and the bitmap creation give.
      {"zero width", 0, 3, FrameSaveResult::bitmapNotCreated,
       {"GdiplusStartup", "GlobalAlloc 0", "CreateBitmap 0x3 stride 0 format 0x26200A",
        "TakeBitmapStatus", "DeleteBitmap", "GlobalFree", "GdiplusShutdown"}},
      {"zero height, huge width", 2147483647, 0, FrameSaveResult::bitmapNotCreated,
       {"GdiplusStartup", "GlobalAlloc 0", "CreateBitmap 2147483647x0 stride -4 format 0x26200A",
        "TakeBitmapStatus", "DeleteBitmap", "GlobalFree", "GdiplusShutdown"}},
  };
  const std::vector<std::uint16_t> onePixel = {0x3C00, 0x3C00, 0x3C00, 0x3C00};
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    fake = FakePlatform{};
    // The limit case must not really take 2 GiB.
    fake.faults.frameBufferFails = c.width == 536870911;
    EXPECT_EQ(SavePngFrameWith(kFakePlatform, onePixel.data(), c.width, c.height, kPath, 1),
              c.expected);
    EXPECT_THAT(fake.calls, ElementsAreArray(c.calls));
    EXPECT_THAT(fake.bufferAtFree, ::testing::Each(0u)) << "nothing may be converted";
  }
}

struct EncoderCase {
  const char* name;
  std::vector<Encoder> encoders;
  bool found;
  std::uint32_t id;
};

TEST_F(SavePngFrameTest, FindPngEncoderTakesTheFirstExactMimeType) {
  const std::vector<EncoderCase> cases = {
      {"usual list", kUsualEncoders, true, 4},
      {"only entry", {{u"image/png", 7}}, true, 7},
      {"last entry", {{u"image/bmp", 1}, {u"image/png", 2}}, true, 2},
      {"two PNG encoders: the first wins", {{u"image/png", 8}, {u"image/png", 9}}, true, 8},
      {"near misses before the real one",
       {{u"image/PNG", 1}, {u"image/pn", 2}, {u"image/pngx", 3}, {u"image/png", 4}}, true, 4},
      {"other letter case", {{u"image/PNG", 1}, {u"IMAGE/PNG", 2}}, false, 0},
      {"shorter", {{u"image/pn", 1}, {u"", 2}}, false, 0},
      {"longer", {{u"image/pngx", 1}, {u"image/png ", 2}}, false, 0},
      {"no PNG encoder", {{u"image/bmp", 1}, {u"image/jpeg", 2}}, false, 0},
  };
  for (const EncoderCase& c : cases) {
    SCOPED_TRACE(c.name);
    fake = FakePlatform{};
    fake.encoders = c.encoders;
    EncoderClsid clsid{};
    ASSERT_EQ(FindPngEncoder(kFakePlatform, &clsid), c.found);
    if (c.found) {
      EXPECT_EQ(clsid.data1, c.id);
    }
    EXPECT_THAT(fake.calls, ElementsAre("GetEncoderListSize", ::testing::StartsWith("Allocate"),
                                        "GetImageEncoders", "FreeEncoderList"));
  }
}

TEST_F(SavePngFrameTest, EmptyEncoderListAllocatesNothing) {
  fake.encoders = {};
  EncoderClsid clsid{};
  EXPECT_FALSE(FindPngEncoder(kFakePlatform, &clsid));
  EXPECT_THAT(fake.calls, ElementsAre("GetEncoderListSize"));
}

}  // namespace
