// Where the thumbnails of a contact sheet go.
#pragma once

#include <vector>

struct ContactSheetLayout {
  int columns = 0;
  int rows = 0;
  int thumbnailWidth = 0;
  int thumbnailHeight = 0;
  int gap = 0;  // around and between the thumbnails
  int sheetWidth = 0;
  int sheetHeight = 0;
  std::vector<int> shownFiles;  // indices of the files drawn, in order
};

// Thumbnails at most 160 pixels wide and 120 high, keeping the frames'
// aspect ratio, up to 8 to a row; with more than 96 files an evenly spaced
// 96 are shown, the first and the last among them.
ContactSheetLayout LayOutContactSheet(int fileCount, int frameWidth, int frameHeight);

// The sheet's position of thumbnail slot i (row by row).
int ThumbnailLeft(const ContactSheetLayout& layout, int slot);
int ThumbnailTop(const ContactSheetLayout& layout, int slot);
