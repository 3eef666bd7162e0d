#include "host/core/GdiplusWorkerProtocol.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "host/core/MessageText.h"

namespace {

// A whole decimal word, nothing before or after it.
template <typename Number>
bool ParseWhole(std::string_view text, Number& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

std::string Narrow(std::u16string_view word) {
  std::string text;
  for (const char16_t c : word) {
    if (c > 0x7F) return {};
    text += static_cast<char>(c);
  }
  return text;
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  while (start < line.size()) {
    const std::size_t end = std::min(line.find(' ', start), line.size());
    words.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

std::u16string SecondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9f", seconds);
  return WidenAscii(text);
}

}  // namespace

std::vector<std::u16string> GdiplusWorkerWords(const GdiplusWorkerOrder& order) {
  return {std::u16string(kGdiplusWorkerCommand),
          DecimalText(order.width),
          DecimalText(order.height),
          DecimalText(order.frame),
          DecimalText(order.frameCount),
          SecondsText(order.seconds),
          DecimalText(order.group),
          DecimalText(order.mask),
          DecimalText(order.startEvent),
          DecimalText(order.stopEvent)};
}

std::optional<GdiplusWorkerOrder> ParseGdiplusWorkerWords(
    const std::vector<std::u16string>& words) {
  if (words.size() != 10 || words[0] != kGdiplusWorkerCommand) return std::nullopt;
  std::vector<std::string> narrow;
  for (std::size_t i = 1; i < words.size(); ++i) narrow.push_back(Narrow(words[i]));
  GdiplusWorkerOrder order;
  char* end = nullptr;
  order.seconds = std::strtod(narrow[4].c_str(), &end);
  const bool secondsOk =
      !narrow[4].empty() && *end == '\0' && std::isfinite(order.seconds) && order.seconds >= 0;
  if (!ParseWhole(narrow[0], order.width) || !ParseWhole(narrow[1], order.height) ||
      !ParseWhole(narrow[2], order.frame) || !ParseWhole(narrow[3], order.frameCount) ||
      !secondsOk || !ParseWhole(narrow[5], order.group) || !ParseWhole(narrow[6], order.mask) ||
      !ParseWhole(narrow[7], order.startEvent) || !ParseWhole(narrow[8], order.stopEvent))
    return std::nullopt;
  if (order.width <= 0 || order.height <= 0 || order.frame < 0 || order.frame >= order.frameCount)
    return std::nullopt;
  return order;
}

std::string GdiplusWorkerAnswerLine(const GdiplusWorkerAnswer& answer) {
  if (!answer.tally) return "failed " + std::to_string(answer.failedStatus) + "\n";
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.9f", answer.tally->seconds);
  return "saves " + std::to_string(answer.tally->saves) + " seconds " + seconds + " png_bytes " +
         std::to_string(answer.pngBytes) + "\n";
}

std::optional<GdiplusWorkerAnswer> ParseGdiplusWorkerAnswer(std::string_view line) {
  if (!line.ends_with('\n')) return std::nullopt;
  const std::vector<std::string_view> words = Words(line.substr(0, line.size() - 1));
  GdiplusWorkerAnswer answer;
  if (words.size() == 2 && words[0] == "failed") {
    if (!ParseWhole(words[1], answer.failedStatus) || answer.failedStatus == 0) return std::nullopt;
    return answer;
  }
  if (words.size() != 6 || words[0] != "saves" || words[2] != "seconds" || words[4] != "png_bytes")
    return std::nullopt;
  GdiplusWorkerTally tally;
  const std::string seconds(words[3]);
  char* end = nullptr;
  tally.seconds = std::strtod(seconds.c_str(), &end);
  if (!ParseWhole(words[1], tally.saves) || tally.saves < 0 || seconds.empty() || *end != '\0' ||
      !std::isfinite(tally.seconds) || tally.seconds < 0 || !ParseWhole(words[5], answer.pngBytes))
    return std::nullopt;
  answer.tally = tally;
  return answer;
}
