#include "host/windows/HostOutput.h"

#include <windows.h>

#include <cstdlib>
#include <string>

#include "host/core/MessageText.h"
#include "host/windows/HostFiles.h"
#include "host/windows/Win32.h"

namespace {

void WriteText(DWORD whichHandle, std::u16string_view text) {
  const HANDLE handle = GetStdHandle(whichHandle);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || text.empty()) return;
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(handle, &mode)) {
    WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  const std::string utf8 = Utf8(text);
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
  std::u16string text(1, u'\r');
  text.append(line.begin(), line.end());
  if (last) text.push_back(u'\n');
  WriteText(STD_ERROR_HANDLE, text);
}

bool OpenSummaryFile(const std::u16string& path, SummaryFile& summary) {
  return path.empty() || BeginHostFileOrSay(path, summary, u"the summary file");
}

bool WriteSummaryFile(SummaryFile& summary, std::string_view json) {
  if (WriteHostFileText(summary, json) && FinishHostFile(summary)) return true;
  SayHostFileFailure(summary, u"the summary file");
  return false;
}

SummaryIdentity QuerySummaryIdentity(const LoadedPlugin& plugin, const std::u16string& pluginPath) {
  SummaryIdentity identity;
  identity.pluginPath = FullPath(pluginPath);
  identity.pluginName = PluginText(plugin.table->displayName);
  identity.pluginInformation = PluginText(plugin.table->information);
  identity.windowsVersion = QueryWindowsVersion().text;
  identity.wineVersion = WineVersion();
  return identity;
}
