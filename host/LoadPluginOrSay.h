// Loading the plug-in named on the command line, for every command.
#pragma once

#include <string>

#include "host/PluginLibrary.h"

// Loads the plug-in at path (made full first); false after saying why not.
bool LoadPluginOrSay(const std::u16string& path, LoadedPlugin& plugin);
