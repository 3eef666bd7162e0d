#include "host/core/PreloadedFrames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

std::string Narrow(const std::u16string& text) { return {text.begin(), text.end()}; }

TEST(PreloadedFrames, MayTakeThreeQuartersOfTheFreeMemory) {
  constexpr std::uint64_t k1080p60 = 60ULL * 1920 * 1080 * 8;  // 995,328,000 bytes
  struct Case {
    int frames, width, height;
    std::uint64_t freeBytes;
    bool fits;
    std::uint64_t bytes;
  };
  const Case cases[] = {
      {60, 1920, 1080, k1080p60 / 3 * 4, true, k1080p60},       // exactly three quarters
      {60, 1920, 1080, k1080p60 / 3 * 4 - 1, false, k1080p60},  // a byte short
      // The largest job the arguments allow: no 32-bit product, and the
      // limit of the largest free figure must not overflow either.
      {1000000, 16384, 4096, UINT64_MAX, true, 1000000ULL * 16384 * 4096 * 8},
      {1000000, 16384, 4096, 24ULL << 30, false, 1000000ULL * 16384 * 4096 * 8},
      {0, 1920, 1080, 0, true, 0},
  };
  for (const Case& c : cases) {
    const PreloadSize size = CheckPreloadSize(c.frames, c.width, c.height, c.freeBytes);
    SCOPED_TRACE(testing::Message() << c.frames << " frames of " << c.width << " x " << c.height
                                    << ", " << c.freeBytes << " bytes free");
    EXPECT_EQ(size.fits, c.fits);
    EXPECT_EQ(size.bytes, c.bytes);
    EXPECT_EQ(size.error.empty(), c.fits) << Narrow(size.error);
  }
  const PreloadSize refused = CheckPreloadSize(60, 1920, 1080, 1ULL << 30);
  EXPECT_EQ(Narrow(refused.error),
            "cannot preload 60 frames of 1920 x 1080: they need 949.2 MiB, more than the "
            "768.0 MiB (three quarters of the free memory) that preloading may take; export "
            "fewer frames, or without --preload");
}

TEST(PreloadedFrames, FramesLieBackToBackAndEachIsWholeAndItsOwn) {
  PreloadedFrames frames;
  ASSERT_TRUE(frames.Allocate(3, 5 * 2 * 8));  // 5 x 2 pixels
  EXPECT_EQ(frames.FrameCount(), 3);
  EXPECT_EQ(frames.Bytes(), 3u * 80);
  // Filling every word of every frame runs off the block under
  // AddressSanitizer if it is too small; the read-back shows overlaps.
  for (int f = 0; f < 3; ++f)
    for (int w = 0; w < 40; ++w) frames.Frame(f)[w] = static_cast<std::uint16_t>(f * 100 + w);
  for (int f = 0; f < 3; ++f) {
    EXPECT_EQ(frames.Frame(f), frames.Frame(0) + f * 40);
    EXPECT_EQ(frames.Frame(f)[0], f * 100);
    EXPECT_EQ(frames.Frame(f)[39], f * 100 + 39);
  }
  EXPECT_EQ(frames.Frame(-1), nullptr);
  EXPECT_EQ(frames.Frame(3), nullptr);
}

TEST(PreloadedFrames, AMemoryBlockThatCannotBeHadLeavesNothingHeld) {
  PreloadedFrames frames;
  ASSERT_TRUE(frames.Allocate(2, 16));
  // More bytes than an address space has: refused without trying.
  EXPECT_FALSE(frames.Allocate(1000000, 1ULL << 62));
  EXPECT_EQ(frames.FrameCount(), 0);
  EXPECT_EQ(frames.Bytes(), 0u);
  EXPECT_EQ(frames.Frame(0), nullptr);

  EXPECT_TRUE(frames.Allocate(0, 16));  // an empty job needs nothing
  EXPECT_EQ(frames.Frame(0), nullptr);
}

}  // namespace
