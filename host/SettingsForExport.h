// An export's settings: --config, --number-format and --divide go through
// the plug-in's own dialog, as a user sets them.
#pragma once

#include "host/HostArguments.h"
#include "host/PluginLibrary.h"

// With --config the dialog is first left to the user; the command line's
// values then win. True when there was nothing to set; false after saying
// why the settings could not be set.
bool ApplyExportSettings(const HostArguments& arguments, const LoadedPlugin& plugin);
