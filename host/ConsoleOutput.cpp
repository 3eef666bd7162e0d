/*
 * Sends UTF-16 text to a standard handle, unchanged to a console and converted to UTF-8 for
 * anything else. PrintOut, PrintError and ShowProgressLine all end in WriteText, which tells the
 * two cases apart at each call, so one stream can be redirected while the other stays on the
 * console.
 */
#include "host/ConsoleOutput.h"

#include <windows.h>

#include <string>

#include "host/MessageText.h"

namespace {

void WriteText(DWORD whichHandle, std::u16string_view text) {
  const HANDLE handle = GetStdHandle(whichHandle);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || text.empty()) return;
  DWORD mode = 0;
  DWORD written = 0;
  // GetConsoleMode succeeds only for a console handle, and WriteConsoleW works only on one; the
  // mode itself is not used.
  if (GetConsoleMode(handle, &mode)) {
    WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  const wchar_t* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  // This call only measures. The length is passed explicitly, so the count includes no terminating
  // null and none reaches the file.
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return;
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, length, utf8.data(), bytes, nullptr, nullptr);
  WriteFile(handle, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

}  // namespace

void PrintOut(std::u16string_view text) { WriteText(STD_OUTPUT_HANDLE, text); }

void PrintError(std::u16string_view text) { WriteText(STD_ERROR_HANDLE, text); }

bool ProgressGoesToConsole() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void ShowProgressLine(std::string_view line, bool last) {
  // The carriage return moves back to the start of the line, so the new text is drawn over the
  // previous one.
  std::u16string text(1, u'\r');
  text.append(line.begin(), line.end());
  if (last) text.push_back(u'\n');
  WriteText(STD_ERROR_HANDLE, text);
}
