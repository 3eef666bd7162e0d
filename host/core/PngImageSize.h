// The width and height that a PNG file's header gives: its first 24 bytes
// are the signature and the IHDR chunk, which every PNG starts with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

inline constexpr std::size_t kPngHeaderBytes = 24;

struct PngImageSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const PngImageSize&, const PngImageSize&) = default;
};

// None when `header` is shorter than kPngHeaderBytes or not a PNG's start.
std::optional<PngImageSize> PngImageSizeOf(std::span<const unsigned char> header);
