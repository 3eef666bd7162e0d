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

// "Label:" padded to 12 columns, so that the values of a report's lines
// line up: "1 core:     ".
inline std::u16string ReportLabel(std::u16string text) {
  text += u':';
  text.resize(text.size() + 1 > 12 ? text.size() + 1 : 12, u' ');
  return text;
}

// "949.2 MiB": memory figures in the host's reports.
inline std::u16string MebibyteText(std::uint64_t bytes) {
  return FixedText(static_cast<double>(bytes) / (1024.0 * 1024.0), 1) + u" MiB";
}

// A size in the unit that suits it: "12.0 KiB", "949.2 MiB", "512.0 GiB".
inline std::u16string ByteSizeText(std::uint64_t bytes) {
  if (bytes < 1024 * 1024) return FixedText(static_cast<double>(bytes) / 1024.0, 1) + u" KiB";
  if (bytes < 1024ull * 1024 * 1024) return MebibyteText(bytes);
  return FixedText(static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0), 1) + u" GiB";
}

// The code point at text[i], moving i past it: a surrogate pair gives one,
// and a surrogate without its partner (Windows file names may hold one)
// gives itself, a value from 0xD800 to 0xDFFF, which has no UTF-8 form.
std::uint32_t NextCodePoint(std::u16string_view text, std::size_t& i);

// Appends the UTF-8 bytes of a code point that is not a surrogate.
void AppendUtf8(std::string& out, std::uint32_t codePoint);

// UTF-16 text in UTF-8; a surrogate without its partner becomes U+FFFD.
std::string Utf8(std::u16string_view text);

// A system message read without its inserts filled (as FormatMessageW gives
// it with FORMAT_MESSAGE_IGNORE_INSERTS), made into one line: every insert
// (%1 to %99, with or without a !printf format!) becomes subject, "%%" a
// percent sign, "%n" and line breaks a space; "%0" ends it, and so do
// trailing blanks.
std::u16string FilledSystemMessage(std::u16string_view message, std::u16string_view subject);

// The one-line progress bar the host redraws while an export runs:
// framesDone of frameCount frames after seconds, as a bar, the count and
// what it counts, the share done and the frames per second so far, e.g.
// "[######------------------] 12/48 frames handed to the plug-in  25%    4.0 frames/s".
// counted says what the count is: the host sees the frames it hands over,
// not the files the plug-in has written of them.
std::string FormatProgressLine(int framesDone, int frameCount, double seconds,
                               std::string_view counted);
