// One PNG with the written frames as thumbnails over a checkerboard, drawn
// with GDI+ from the files themselves, so that transparency and the
// divide-by-alpha option can be judged at a glance.
#pragma once

#include <string>
#include <vector>

struct ContactSheetResult {
  bool ok = false;
  int shown = 0;   // thumbnails drawn
  int failed = 0;  // files that GDI+ could not read
  std::u16string error;
  std::string png;  // the sheet as a PNG file's bytes
};

ContactSheetResult DrawContactSheet(const std::vector<std::u16string>& framePaths);

// --contact-sheet: draws the sheet of exactly the files the export wrote,
// writes it as a host file and says where it is; false after saying why
// there is none.
bool DrawContactSheetOrSay(const std::vector<std::u16string>& framePaths,
                           const std::u16string& sheetPath);
