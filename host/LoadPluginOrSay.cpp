#include "host/LoadPluginOrSay.h"

#include "host/ConsoleOutput.h"
#include "host/FullPath.h"

bool LoadPluginOrSay(const std::u16string& path, LoadedPlugin& plugin) {
  const PluginLoadResult loaded = LoadPlugin(FullPath(path));
  if (!loaded.ok) {
    PrintError(u"pevrosa-host: " + loaded.error + u"\n");
    return false;
  }
  plugin = loaded.plugin;
  return true;
}
