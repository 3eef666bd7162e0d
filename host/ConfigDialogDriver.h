// Setting the plug-in's settings for scripted runs, the way a user does: the
// plug-in's own dialog is opened, its edit control (id 100) and checkbox
// (id 101) are filled in, and OK is pressed.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "host/PluginLibrary.h"

// False, with the reason, when the dialog did not open or lacks the controls.
bool SetSettingsThroughDialog(const LoadedPlugin& plugin, HWND owner,
                              const std::optional<std::u16string>& numberFormat,
                              std::optional<bool> divideRgbByAlpha, std::u16string& error);
