/*
 * Checks that a buffer begins as a PNG does, then reads width and height from bytes 16 to 23.
 */
#include "host/core/PngImageSize.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<unsigned char, 16> kSignatureAndIhdr = {
    0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};

// Most significant byte first: 00 00 07 80 gives 1920.
std::uint32_t BigEndian(std::span<const unsigned char> bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
         std::uint32_t{bytes[2]} << 8 | bytes[3];
}

}  // namespace

std::optional<PngImageSize> PngImageSizeOf(std::span<const unsigned char> header) {
  // The length test must come first, since std::equal reads 16 bytes of header unchecked.
  if (header.size() < kPngHeaderBytes ||
      !std::equal(kSignatureAndIhdr.begin(), kSignatureAndIhdr.end(), header.begin()))
    return std::nullopt;
  return PngImageSize{BigEndian(header.subspan(16, 4)), BigEndian(header.subspan(20, 4))};
}
