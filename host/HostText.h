// Small helpers for the host's UTF-16 messages.
#pragma once

#include <concepts>
#include <string>
#include <string_view>

// ASCII text (numbers, progress bars) widened to UTF-16.
inline std::u16string WidenAscii(std::string_view text) { return {text.begin(), text.end()}; }

template <std::integral Integer>
std::u16string DecimalText(Integer value) {
  return WidenAscii(std::to_string(value));
}
