#include "host/ProgressLine.h"

#include <algorithm>
#include <cstdio>

std::string FormatProgressLine(int framesDone, int frameCount, double seconds) {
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
  if (seconds > 0.0 && done > 0)
    std::snprintf(numbers, sizeof numbers, " %*d/%d %3d%% %6.1f frames/s",
                  static_cast<int>(std::to_string(total).size()), done, total, percent,
                  done / seconds);
  else
    std::snprintf(numbers, sizeof numbers, " %*d/%d %3d%%",
                  static_cast<int>(std::to_string(total).size()), done, total, percent);
  bar += numbers;
  return bar;
}
