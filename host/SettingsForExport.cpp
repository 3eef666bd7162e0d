#include "host/SettingsForExport.h"

#include "host/ConfigDialogDriver.h"
#include "host/ConsoleOutput.h"
#include "host/HostWindow.h"

bool ApplyExportSettings(const HostArguments& arguments, const LoadedPlugin& plugin) {
  const bool scripted = arguments.numberFormat || arguments.divideRgbByAlpha;
  if (!arguments.openConfigDialog && !scripted) return true;
  if (!plugin.table->configDialogEntry) {
    PrintError(u"pevrosa-host: the plug-in has no settings dialog\n");
    return false;
  }
  const HWND window = CreateHostWindow();
  bool ok = true;
  if (arguments.openConfigDialog) plugin.table->configDialogEntry(window, plugin.module);
  if (scripted) {
    std::u16string error;
    ok = SetSettingsThroughDialog(plugin, window, arguments.numberFormat,
                                  arguments.divideRgbByAlpha, error);
    if (!ok) PrintError(u"pevrosa-host: cannot set the settings: " + error + u"\n");
  }
  // The window stays until the process ends: under Wine with no window
  // manager (Xvfb), hiding a captioned window waits two seconds for one.
  return ok;
}
