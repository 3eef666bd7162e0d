// The small commands: info, the plug-in's record as the editor reads it;
// config, its settings dialog over the host's window, with the settings text
// before and after it; clip, the demo clip written as a raw HF64 file.
#include <cstdio>
#include <vector>

#include "host/core/DemoClip.h"
#include "host/core/MessageText.h"
#include "host/core/RawFrameFile.h"
#include "host/windows/Commands.h"
#include "host/windows/HostOutput.h"
#include "host/windows/PluginLibrary.h"
#include "host/windows/SettingsDialog.h"
#include "plugin/OutputJob.h"

int RunInfoCommand(const HostArguments& arguments) {
  LoadedPlugin plugin;
  if (!LoadPluginOrSay(arguments.pluginPath, plugin)) return kExitPluginUnusable;
  const OutputPluginTable& table = *plugin.table;
  PrintOut(u"Name:          " + PluginText(table.displayName) + u"\n" + u"Information:   " +
           PluginText(table.information) + u"\n" + u"File filter:   " +
           FileFilterLines(table.fileFilter) + u"Settings:      " + SettingsTextShown(plugin) +
           u"\n" + u"Flags:         " + DecimalText(table.flags) + u"\n" +
           u"Entry points:  output " + (table.outputEntry ? u"yes" : u"no") + u", dialog " +
           (table.configDialogEntry ? u"yes" : u"no") + u", settings text " +
           (table.configTextEntry ? u"yes" : u"no") + u"\n");
  return kExitSuccess;
}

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

int RunClipCommand(const HostArguments& arguments) {
  std::FILE* file = OpenRawFile(arguments.outPath, true);
  if (!file) {
    PrintError(u"pevrosa-host: cannot create \"" + arguments.outPath + u"\"\n");
    return kExitOtherFailure;
  }
  std::vector<std::uint16_t> frame(static_cast<std::size_t>(arguments.width) * arguments.height *
                                   kHf64WordsPerPixel);
  bool ok = true;
  for (int i = 0; i < arguments.frameCount && ok; ++i) {
    RenderDemoFrame(i, arguments.frameCount, arguments.width, arguments.height, frame.data());
    ok = WriteRawFrame(file, frame.data(), arguments.width, arguments.height);
  }
  ok = std::fclose(file) == 0 && ok;
  if (!ok) {
    PrintError(u"pevrosa-host: cannot write \"" + arguments.outPath + u"\"\n");
    return kExitOtherFailure;
  }
  PrintOut(u"Wrote " + DecimalText(arguments.frameCount) + u" demo frames of " +
           DecimalText(arguments.width) + u" x " + DecimalText(arguments.height) +
           u" HF64 pixels to " + arguments.outPath + u"\n");
  return kExitSuccess;
}
