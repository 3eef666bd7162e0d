// The plug-in as the editor knows it: the file loaded with LoadLibraryW, the
// one export GetOutputPluginTable, the record it returns, and the record's
// texts as the host shows them. Also what the Windows tests load the built
// plug-in with.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "plugin/OutputPluginTable.h"

struct LoadedPlugin {
  HMODULE module = nullptr;
  GetOutputPluginTableFunction getTable = nullptr;
  const OutputPluginTable* table = nullptr;
};

struct PluginLoadResult {
  bool ok = false;
  LoadedPlugin plugin;
  std::u16string error;
};

// path should be a full path: a bare name would make LoadLibraryW search the
// system's folders. The library stays loaded until FreeLibrary, for the host
// until the process ends: the record, its texts and the settings live in it.
PluginLoadResult LoadPlugin(const std::u16string& path);

// Loads the plug-in at path (made full first), for every command; false
// after saying why not.
bool LoadPluginOrSay(const std::u16string& path, LoadedPlugin& plugin);

// The same for the commands that export: also false, after saying so, when
// the plug-in has no output entry point.
bool LoadPluginToExportOrSay(const std::u16string& path, LoadedPlugin& plugin);

// The record's texts are the plug-in's own memory: every read is bounded,
// so that a text or list that lost its end does not walk the host off into
// the rest of it.

// A zero-terminated text; "(none)" for a null pointer.
std::u16string PluginText(const HostText* text);

// The file filter's description/pattern pairs, one pair a line.
std::u16string FileFilterLines(const HostText* list);

// The settings text as the plug-in gives it now; nothing when it has no
// settings text entry point.
std::optional<std::u16string> SettingsTextOf(const LoadedPlugin& plugin);

// The same for showing: a note in its place when there is none.
std::u16string SettingsTextShown(const LoadedPlugin& plugin);
