// info: the plug-in's record as the editor reads it.
#include "host/Commands.h"
#include "host/ConsoleOutput.h"
#include "host/ExitStatus.h"
#include "host/LoadPluginOrSay.h"
#include "host/MessageText.h"
#include "host/PluginTexts.h"

// Neither the output nor the dialog entry point is called, only tested for null. A missing one is
// printed as "no" and is not a failure, so the status is success whenever the plug-in loads.
int RunInfoCommand(const HostArguments& arguments) {
  LoadedPlugin plugin;
  if (!LoadPluginOrSay(arguments.pluginPath, plugin)) return kExitPluginUnusable;
  const OutputPluginTable& table = *plugin.table;
  // The labels are padded to 15 columns so that the values line up. No line break is added after
  // FileFilterLines, so its text has to end its own lines.
  PrintOut(u"Name:          " + PluginText(table.displayName) + u"\n" + u"Information:   " +
           PluginText(table.information) + u"\n" + u"File filter:   " +
           FileFilterLines(table.fileFilter) + u"Settings:      " + SettingsTextShown(plugin) +
           u"\n" + u"Flags:         " + DecimalText(table.flags) + u"\n" +
           u"Entry points:  output " + (table.outputEntry ? u"yes" : u"no") + u", dialog " +
           (table.configDialogEntry ? u"yes" : u"no") + u", settings text " +
           (table.configTextEntry ? u"yes" : u"no") + u"\n");
  return kExitSuccess;
}
