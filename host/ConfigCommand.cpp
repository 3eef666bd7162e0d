// config: the plug-in's settings dialog over the host's window, with the
// settings text before and after it.
#include "host/Commands.h"
#include "host/ConsoleOutput.h"
#include "host/ExitStatus.h"
#include "host/HostWindow.h"
#include "host/LoadPluginOrSay.h"
#include "host/PluginTexts.h"

int RunConfigCommand(const HostArguments& arguments) {
  LoadedPlugin plugin;
  if (!LoadPluginOrSay(arguments.pluginPath, plugin)) return kExitPluginUnusable;
  if (!plugin.table->configDialogEntry) {
    PrintError(u"pevrosa-host: the plug-in has no settings dialog\n");
    return kExitPluginUnusable;
  }
  PrintOut(u"Settings before: " + SettingsTextShown(plugin) + u"\n");
  const HWND window = CreateHostWindow();
  plugin.table->configDialogEntry(window, plugin.module);
  PrintOut(u"Settings after:  " + SettingsTextShown(plugin) +
           u"\n"
           u"The plug-in keeps its settings only while it is loaded, so they end with this run.\n"
           u"To export with them, open the dialog in the export run: "
           u"pevrosa-host export PLUGIN SAVE_PATH --config\n");
  return kExitSuccess;
}
