#include "host/core/MessageText.h"

#include <algorithm>
#include <cstdio>

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsSurrogate(std::uint32_t codePoint) { return codePoint >= 0xD800 && codePoint <= 0xDFFF; }

}  // namespace

std::uint32_t NextCodePoint(std::u16string_view text, std::size_t& i) {
  const char16_t unit = text[i++];
  if (IsHighSurrogate(unit) && i < text.size() && IsLowSurrogate(text[i]))
    return 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) +
           (static_cast<std::uint32_t>(text[i++]) - 0xDC00);
  return unit;
}

void AppendUtf8(std::string& out, std::uint32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | codePoint >> 6);
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | codePoint >> 12);
    out += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | codePoint >> 18);
    out += static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

std::string Utf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::uint32_t codePoint = NextCodePoint(text, i);
    AppendUtf8(out, IsSurrogate(codePoint) ? 0xFFFD : codePoint);
  }
  return out;
}

std::u16string FilledSystemMessage(std::u16string_view message, std::u16string_view subject) {
  std::u16string text;
  const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  for (std::size_t i = 0; i < message.size(); ++i) {
    const char16_t c = message[i];
    if (c == u'\r' || c == u'\n') {
      if (!text.empty() && text.back() != u' ') text += u' ';
      continue;
    }
    if (c != u'%' || i + 1 == message.size()) {
      text += c;
      continue;
    }
    const char16_t next = message[i + 1];
    if (next == u'0') break;
    if (isDigit(next)) {
      i += 1;
      if (i + 1 < message.size() && isDigit(message[i + 1])) ++i;
      if (i + 1 < message.size() && message[i + 1] == u'!') {
        const std::size_t end = message.find(u'!', i + 2);
        if (end != std::u16string_view::npos) i = end;
      }
      text += subject;
      continue;
    }
    ++i;
    if (next == u'n') {
      if (!text.empty() && text.back() != u' ') text += u' ';
    } else if (next == u'%') {
      text += u'%';
    } else {
      text += next;  // %. %! %b: the character itself
    }
  }
  while (!text.empty() && text.back() == u' ') text.pop_back();
  return text;
}

std::string FormatProgressLine(int framesDone, int frameCount, double seconds,
                               std::string_view counted) {
  constexpr int kBarWidth = 24;
  const int total = std::max(frameCount, 0);
  const int done = std::clamp(framesDone, 0, total);
  const int filled =
      total > 0 ? static_cast<int>(static_cast<long long>(done) * kBarWidth / total) : kBarWidth;
  const int percent =
      total > 0 ? static_cast<int>(static_cast<long long>(done) * 100 / total) : 100;
  std::string bar(kBarWidth + 2, '-');
  bar.front() = '[';
  bar.back() = ']';
  bar.replace(1, filled, filled, '#');
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, " %*d/%d ", static_cast<int>(std::to_string(total).size()),
                done, total);
  bar += numbers;
  bar += counted;
  if (seconds > 0.0 && done > 0)
    std::snprintf(numbers, sizeof numbers, " %3d%% %6.1f frames/s", percent, done / seconds);
  else std::snprintf(numbers, sizeof numbers, " %3d%%", percent);
  bar += numbers;
  return bar;
}
