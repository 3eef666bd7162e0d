#include "host/core/ContactSheetLayout.h"

#include <algorithm>

namespace {
constexpr int kMaxThumbnailWidth = 160;
constexpr int kMaxThumbnailHeight = 120;
constexpr int kMaxColumns = 8;
constexpr int kMaxThumbnails = 96;
constexpr int kGap = 8;
}  // namespace

ContactSheetLayout LayOutContactSheet(int fileCount, int frameWidth, int frameHeight) {
  ContactSheetLayout layout;
  if (fileCount <= 0 || frameWidth <= 0 || frameHeight <= 0) return layout;

  const int shown = std::min(fileCount, kMaxThumbnails);
  for (int i = 0; i < shown; ++i)
    layout.shownFiles.push_back(
        shown == 1 ? 0
                   : static_cast<int>(static_cast<long long>(i) * (fileCount - 1) / (shown - 1)));

  // Scale down to fit the box (never up), keeping at least one pixel a side.
  const double scale = std::min({1.0, static_cast<double>(kMaxThumbnailWidth) / frameWidth,
                                 static_cast<double>(kMaxThumbnailHeight) / frameHeight});
  layout.thumbnailWidth = std::max(1, static_cast<int>(frameWidth * scale + 0.5));
  layout.thumbnailHeight = std::max(1, static_cast<int>(frameHeight * scale + 0.5));
  layout.gap = kGap;
  layout.columns = std::min(shown, kMaxColumns);
  layout.rows = (shown + layout.columns - 1) / layout.columns;
  layout.sheetWidth = layout.gap + layout.columns * (layout.thumbnailWidth + layout.gap);
  layout.sheetHeight = layout.gap + layout.rows * (layout.thumbnailHeight + layout.gap);
  return layout;
}

int ThumbnailLeft(const ContactSheetLayout& layout, int slot) {
  return layout.gap + (slot % layout.columns) * (layout.thumbnailWidth + layout.gap);
}

int ThumbnailTop(const ContactSheetLayout& layout, int slot) {
  return layout.gap + (slot / layout.columns) * (layout.thumbnailHeight + layout.gap);
}
