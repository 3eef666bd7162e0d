// The small commands: info, config and clip.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "host/Commands.h"
#include "host/ConsoleOutput.h"
#include "host/DemoClip.h"
#include "host/ExitStatus.h"
#include "host/HostText.h"
#include "host/HostWindow.h"
#include "host/PluginLibrary.h"
#include "host/RawFrameFile.h"
#include "host/WideText.h"

namespace {

// The plug-in's texts are its own memory; a list that lost its end must not
// walk the host off into the rest of it.
constexpr std::size_t kMaxTextLength = 4096;
// Together with kMaxTextLength this bounds the walk through a filter list: 64 pairs of two texts,
// each at most 4096 units.
constexpr int kMaxFilterPairs = 64;

// length is the number of units read from the plug-in's text, not the size of the result: a null
// text gives "(none)" with length 0. FilterPairs needs it to step to the next item. A text without
// a null in its first 4096 units is cut there.
std::u16string BoundedText(const HostText* text, std::size_t& length) {
  length = 0;
  if (!text) return u"(none)";
  while (length < kMaxTextLength && text[length]) ++length;
  return std::u16string(text, length);
}

std::u16string PluginText(const HostText* text) {
  std::size_t length;
  return BoundedText(text, length);
}

// The list alternates descriptions and patterns, each ended by a null, and closes with an empty
// item. For "PNG", "*.png" and the empty item, the first length is 3, so item moves 4 units to the
// pattern; its length is 5, so item moves 6 units to the empty item, which ends the loop.
std::u16string FilterPairs(const HostText* list) {
  if (!list) return u"(none)\n";
  std::u16string lines;
  const HostText* item = list;
  for (int pair = 0; pair < kMaxFilterPairs && *item; ++pair) {
    std::size_t length;
    const std::u16string description = BoundedText(item, length);
    item += length + 1;
    const std::u16string pattern = BoundedText(item, length);
    item += length + 1;
    // From the second pair on, 15 spaces line the text up under the first pair, which follows the
    // "File filter:" label.
    lines += (pair ? u"               " : u"") + description + u"  ->  " +
             (pattern.empty() ? u"(no pattern)" : pattern) + u"\n";
    // An empty pattern is itself the end of the list, so what follows it must not be read as
    // another pair.
    if (pattern.empty()) break;
  }
  return lines.empty() ? u"(empty)\n" : lines;
}

// plugin is assigned only on success; after a failure it is as the caller left it.
bool LoadOrSay(const std::u16string& path, LoadedPlugin& plugin) {
  const PluginLoadResult loaded = LoadPlugin(FullPath(path));
  if (!loaded.ok) {
    PrintError(u"pevrosa-host: " + loaded.error + u"\n");
    return false;
  }
  plugin = loaded.plugin;
  return true;
}

// Asks the plug-in anew on each call, which lets RunConfigCommand show the text before and after
// the dialog.
std::u16string SettingsText(const LoadedPlugin& plugin) {
  return plugin.table->configTextEntry ? PluginText(plugin.table->configTextEntry())
                                       : u"(the plug-in gives no settings text)";
}

}  // namespace

std::u16string FullPath(const std::u16string& path) {
  // Without a buffer the call returns the size including the null, while the second call returns
  // the length without it. A full path of 4 units gives needed 5 and length 4, and the resize
  // drops the spare unit.
  const DWORD needed = GetFullPathNameW(AsWide(path), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::u16string full(needed, u'\0');
  const DWORD length = GetFullPathNameW(AsWide(path), needed,
                                        reinterpret_cast<wchar_t*>(full.data()), nullptr);
  if (length == 0 || length >= needed) return path;
  full.resize(length);
  return full;
}

int RunInfoCommand(const HostArguments& arguments) {
  LoadedPlugin plugin;
  if (!LoadOrSay(arguments.pluginPath, plugin)) return kExitPluginUnusable;
  const OutputPluginTable& table = *plugin.table;
  PrintOut(u"Name:          " + PluginText(table.displayName) + u"\n" +
           u"Information:   " + PluginText(table.information) + u"\n" +
           u"File filter:   " + FilterPairs(table.fileFilter) +
           u"Settings:      " + SettingsText(plugin) + u"\n" +
           u"Flags:         " + DecimalText(table.flags) + u"\n" +
           u"Entry points:  output " + (table.outputEntry ? u"yes" : u"no") + u", dialog " +
           (table.configDialogEntry ? u"yes" : u"no") + u", settings text " +
           (table.configTextEntry ? u"yes" : u"no") + u"\n");
  return kExitSuccess;
}

int RunConfigCommand(const HostArguments& arguments) {
  LoadedPlugin plugin;
  if (!LoadOrSay(arguments.pluginPath, plugin)) return kExitPluginUnusable;
  if (!plugin.table->configDialogEntry) {
    PrintError(u"pevrosa-host: the plug-in has no settings dialog\n");
    return kExitPluginUnusable;
  }
  PrintOut(u"Settings before: " + SettingsText(plugin) + u"\n");
  const HWND window = CreateHostWindow();
  plugin.table->configDialogEntry(window, plugin.module);
  PrintOut(u"Settings after:  " + SettingsText(plugin) + u"\n"
           u"The plug-in keeps its settings only while it is loaded, so they end with this run.\n"
           u"To export with them, open the dialog in the export run: "
           u"pevrosa-host export PLUGIN SAVE_PATH --config\n");
  return kExitSuccess;
}

int RunClipCommand(const HostArguments& arguments) {
  // Binary mode matters: in text mode the runtime would turn every 0x0A byte of the pixels into
  // two bytes.
  std::FILE* file = _wfopen(AsWide(arguments.outPath), L"wb");
  if (!file) {
    PrintError(u"pevrosa-host: cannot create \"" + arguments.outPath + u"\"\n");
    return kExitOtherFailure;
  }
  // Four 16-bit words for each pixel. One buffer serves all the frames, since each is written
  // before the next is rendered.
  std::vector<std::uint16_t> frame(static_cast<std::size_t>(arguments.width) * arguments.height *
                                   4);
  bool ok = true;
  // Testing ok here stops the loop at the first frame that cannot be written.
  for (int i = 0; i < arguments.frameCount && ok; ++i) {
    RenderDemoFrame(i, arguments.frameCount, arguments.width, arguments.height, frame.data());
    ok = WriteRawFrame(file, frame.data(), arguments.width, arguments.height);
  }
  // fclose stands first so that the file is closed even after a failed write. Its result counts as
  // well, since buffered data may reach the disk only now and fail there.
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
