// Loading a plug-in file as the editor does: LoadLibraryW, then the one
// export GetOutputPluginTable, then the record it returns.
#pragma once

#include <windows.h>

#include <string>

#include "plugin/OutputPluginTable.h"

struct LoadedPlugin {
  HMODULE module = nullptr;
  const OutputPluginTable* table = nullptr;
};

struct PluginLoadResult {
  bool ok = false;
  LoadedPlugin plugin;
  std::u16string error;
};

// path should be a full path: a bare name would make LoadLibraryW search the
// system's folders. The library stays loaded until the process ends: the record, its texts
// and the settings live in it.
PluginLoadResult LoadPlugin(const std::u16string& path);

// The system's own text for a Win32 error code, without the trailing newline.
std::u16string SystemErrorText(DWORD error);
