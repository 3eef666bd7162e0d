// The built plug-in loaded as a host loads it, and what the Windows tests
// that drive the plug-in from outside share besides.
#pragma once

#include <windows.h>

#include <string>

#include "host/windows/PluginLibrary.h"
#include "host/windows/Win32.h"
#include "plugin/OutputJob.h"
#include "plugin/OutputPluginTable.h"

// The library by its path and the table through the one export, by our own
// host's loader: the tests load it exactly as pevrosa-host does.
// PEVROSA_PLUGIN_PATH is the DLL's path as Wine sees it, set by CMake.
inline PluginLoadResult LoadBuiltPlugin() { return LoadPlugin(FromWide(PEVROSA_PLUGIN_PATH)); }

inline std::u16string ConfigTextOf(const OutputPluginTable* table) {
  return table->configTextEntry();
}

// A new, empty folder under the temporary folder, named for this process so
// parallel test programs keep apart; with a trailing backslash. Empty when
// it cannot be made.
inline std::wstring MakeFreshTestDirectory(const std::wstring& prefix) {
  wchar_t tempPath[MAX_PATH];
  if (GetTempPathW(MAX_PATH, tempPath) == 0) return {};
  const std::wstring directory =
      std::wstring(tempPath) + prefix + std::to_wstring(GetCurrentProcessId()) + L"\\";
  return CreateDirectoryW(directory.c_str(), nullptr) ? directory : std::wstring{};
}

inline bool NeverAborted() { return false; }
inline bool IgnoreProgress(int, int) { return true; }

// An export job as a host fills it in, never aborted; `savePath` must
// outlive the job.
inline OutputJob MakeExportJob(const std::wstring& savePath, int width, int height, int frameCount,
                               HostGetFrameCallback getFrame) {
  OutputJob job{};
  job.width = width;
  job.height = height;
  job.frameCount = frameCount;
  job.savePath = reinterpret_cast<const HostText*>(savePath.c_str());
  job.getFrame = getFrame;
  job.isAborted = NeverAborted;
  job.reportProgress = IgnoreProgress;
  return job;
}

// The settings summary the plug-in shows for a format and the checkbox.
inline std::u16string ExpectedConfigText(const std::u16string& numberFormat, bool divide) {
  return u"連番追加書式: " + numberFormat + u", RGBをAで割る: " + (divide ? u"1" : u"0");
}
