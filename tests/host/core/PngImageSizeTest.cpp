#include "host/core/PngImageSize.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<unsigned char> Header(std::uint32_t width, std::uint32_t height) {
  std::vector<unsigned char> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                      0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  for (const std::uint32_t value : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back((value >> shift) & 0xFF);
  return bytes;
}

TEST(PngImageSize, ReadsTheSizeFromTheHeader) {
  EXPECT_EQ(PngImageSizeOf(Header(32, 18)), (PngImageSize{32, 18}));
  // Big-endian, every byte of it.
  EXPECT_EQ(PngImageSizeOf(Header(0x01020304, 0xA0B0C0D0)), (PngImageSize{0x01020304, 0xA0B0C0D0}));
}

TEST(PngImageSize, AnythingElseHasNoSize) {
  std::vector<unsigned char> shortHeader = Header(32, 18);
  shortHeader.pop_back();
  std::vector<unsigned char> otherChunk = Header(32, 18);
  otherChunk[12] = 'I';
  otherChunk[13] = 'D';
  otherChunk[14] = 'A';
  otherChunk[15] = 'T';
  std::vector<unsigned char> notPng = Header(32, 18);
  notPng[1] = 'J';
  for (const auto& bytes : {shortHeader, otherChunk, notPng, std::vector<unsigned char>{}})
    EXPECT_EQ(PngImageSizeOf(bytes), std::nullopt);
}

}  // namespace
