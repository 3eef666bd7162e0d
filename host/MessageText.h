// Small helpers for the host's UTF-16 messages.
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
