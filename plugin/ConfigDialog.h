// The settings dialog "CONFIG", run modally over the host's window.
#pragma once

#include "plugin/OutputPluginTable.h"

// Runs the dialog from the resources of `instance` (the plug-in's own
// module); OK stores both settings, Cancel none. Always returns true.
bool ShowConfigDialog(HostWindowHandle parent, ModuleInstanceHandle instance);
