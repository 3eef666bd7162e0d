// The host's messages: small helpers for its UTF-16 texts, their UTF-8
// form for files and pipes, and the progress line.
#pragma once

#include <concepts>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// ASCII text (numbers, progress bars) widened to UTF-16.
inline std::u16string WidenAscii(std::string_view text) { return {text.begin(), text.end()}; }

template <std::integral Integer>
std::u16string DecimalText(Integer value) {
  return WidenAscii(std::to_string(value));
}

// "1 frame", "2 frames".
template <std::integral Integer>
std::u16string CountText(Integer count, std::u16string_view noun) {
  std::u16string text = DecimalText(count);
  text += u' ';
  text += noun;
  if (count != 1) text += u's';
  return text;
}

// A value with a fixed number of decimals: "2.50".
inline std::u16string FixedText(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return WidenAscii(text);
}

// "949.2 MiB": memory figures in the host's reports.
inline std::u16string MebibyteText(std::uint64_t bytes) {
  return FixedText(static_cast<double>(bytes) / (1024.0 * 1024.0), 1) + u" MiB";
}

// The code point at text[i], moving i past it: a surrogate pair gives one,
// and a surrogate without its partner (Windows file names may hold one)
// gives itself, a value from 0xD800 to 0xDFFF, which has no UTF-8 form.
std::uint32_t NextCodePoint(std::u16string_view text, std::size_t& i);

// Appends the UTF-8 bytes of a code point that is not a surrogate.
void AppendUtf8(std::string& out, std::uint32_t codePoint);

// UTF-16 text in UTF-8; a surrogate without its partner becomes U+FFFD.
std::string Utf8(std::u16string_view text);

// The one-line progress bar the host redraws while an export runs:
// framesDone of frameCount frames after seconds, as a bar, the count, the
// share done and the frames per second so far, e.g.
// "[############------------]  12/48  25%   4.1 frames/s".
std::string FormatProgressLine(int framesDone, int frameCount, double seconds);
