// The plug-in's texts as the host shows them. They are the plug-in's own
// memory: every read is bounded, so that a text or list that lost its end
// does not walk the host off into the rest of it.
#pragma once

#include <optional>
#include <string>

#include "host/PluginLibrary.h"

// A zero-terminated text; "(none)" for a null pointer.
std::u16string PluginText(const HostText* text);

// The file filter's description/pattern pairs, one pair a line.
std::u16string FileFilterLines(const HostText* list);

// The settings text as the plug-in gives it now; nothing when it has no
// settings text entry point.
std::optional<std::u16string> SettingsTextOf(const LoadedPlugin& plugin);

// The same for showing: a note in its place when there is none.
std::u16string SettingsTextShown(const LoadedPlugin& plugin);
