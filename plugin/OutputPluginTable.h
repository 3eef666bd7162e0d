// The descriptor record that GetOutputPluginTable hands to the host: a flags
// word, three texts and the three entry points. Declared here once for the
// plug-in, its tests and our own host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/OutputJob.h"

// Window and module handles pass through as opaque pointers (HWND and
// HINSTANCE on Windows), so the record can be declared without windows.h.
using HostWindowHandle = void*;
using ModuleInstanceHandle = void*;

using OutputEntry = bool (*)(const OutputJob* job);
using ConfigDialogEntry = bool (*)(HostWindowHandle parent, ModuleInstanceHandle instance);
using ConfigTextEntry = const HostText* (*)();

struct OutputPluginTable {
  std::int32_t flags;
  std::uint32_t alignmentPadding;  // zero: aligns the pointers that follow
  const HostText* displayName;
  const HostText* fileFilter;  // description/pattern pairs, ended by an empty text
  const HostText* information;
  OutputEntry outputEntry;
  ConfigDialogEntry configDialogEntry;
  ConfigTextEntry configTextEntry;
};

static_assert(offsetof(OutputPluginTable, flags) == 0);
static_assert(offsetof(OutputPluginTable, alignmentPadding) == 4);
static_assert(offsetof(OutputPluginTable, displayName) == 8);
static_assert(offsetof(OutputPluginTable, fileFilter) == 16);
static_assert(offsetof(OutputPluginTable, information) == 24);
static_assert(offsetof(OutputPluginTable, outputEntry) == 32);
static_assert(offsetof(OutputPluginTable, configDialogEntry) == 40);
static_assert(offsetof(OutputPluginTable, configTextEntry) == 48);
static_assert(sizeof(OutputPluginTable) == 56 && alignof(OutputPluginTable) == 8);

// The name the host looks up in the library.
inline constexpr char kGetOutputPluginTableName[] = "GetOutputPluginTable";
using GetOutputPluginTableFunction = OutputPluginTable* (*)();
