// The host's own small top-level window, the owner of the plug-in's dialog.
#pragma once

#include <windows.h>

// Shown at the screen's top-left corner; null when it cannot be made.
HWND CreateHostWindow();
