// --contact-sheet: the sheet of exactly the files the export wrote.
#pragma once

#include <string>
#include <vector>

// Draws the sheet of framePaths and says where it is; false after saying
// why there is none.
bool DrawContactSheetOrSay(const std::vector<std::u16string>& framePaths,
                           const std::u16string& sheetPath);
