// The small commands: info, the plug-in's record as the editor reads it;
// config, its settings dialog over the host's window, with the settings text
// before and after it; clip, the demo clip written as a raw HF64 file.
#include <chrono>
#include <optional>
#include <vector>

#include "host/core/DemoClip.h"
#include "host/core/MessageText.h"
#include "host/core/RawFrameFile.h"
#include "host/core/SettingsReading.h"
#include "host/windows/Commands.h"
#include "host/windows/ConsoleInterrupt.h"
#include "host/windows/HostFiles.h"
#include "host/windows/HostOutput.h"
#include "host/windows/PluginLibrary.h"
#include "host/windows/SettingsDialog.h"
#include "host/windows/Win32.h"
#include "plugin/OutputJob.h"

namespace {

// The settings text is the plug-in's own, in the editor's language; read
// out beside it, so that a user sees what it holds.
std::u16string SettingsInEnglishLine(const LoadedPlugin& plugin) {
  const std::optional<std::u16string> text = SettingsTextOf(plugin);
  const std::optional<std::u16string> english = text ? SettingsTextInEnglish(*text) : std::nullopt;
  return english ? u"  in English:  " + *english + u"\n" : u"";
}

}  // namespace

int RunInfoCommand(const HostArguments& arguments) {
  LoadedPlugin plugin;
  if (!LoadPluginOrSay(arguments.pluginPath, plugin)) return kExitPluginUnusable;
  const OutputPluginTable& table = *plugin.table;
  PrintOut(u"Name:          " + PluginText(table.displayName) + u"\n" + u"Information:   " +
           PluginText(table.information) + u"\n" + u"File filter:   " +
           FileFilterLines(table.fileFilter) + u"Settings:      " + SettingsTextShown(plugin) +
           u"\n" + SettingsInEnglishLine(plugin) + u"Flags:         " + DecimalText(table.flags) +
           u"\n" + u"Entry points:  output " + (table.outputEntry ? u"yes" : u"no") + u", dialog " +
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
  const DialogOutcome outcome = ShowDialogToUser(plugin, window);
  if (outcome == DialogOutcome::notShown) {
    PrintError(u"pevrosa-host: " + DialogNotShownText() + u"\n");
    return kExitOtherFailure;
  }
  if (outcome == DialogOutcome::cancelled) PrintOut(u"Cancelled: the settings are unchanged.\n");
  PrintOut(u"Settings after:  " + SettingsTextShown(plugin) +
           u"\n"
           u"The plug-in keeps its settings only while it is loaded, so they end with this run.\n"
           u"To export with them, open the dialog in the export run: "
           u"pevrosa-host export PLUGIN SAVE_PATH --config\n");
  return kExitSuccess;
}

int RunClipCommand(const HostArguments& arguments) {
  const std::u16string outPath = FullPath(arguments.outPath);
  const std::u16string folder = outPath.substr(0, outPath.rfind(u'\\') + 1);
  const std::uint64_t bytes = static_cast<std::uint64_t>(arguments.width) * arguments.height *
                              kHf64BytesPerPixel * static_cast<std::uint64_t>(arguments.frameCount);
  ULARGE_INTEGER freeBytes{};
  if (!folder.empty() && GetDiskFreeSpaceExW(AsWide(folder), &freeBytes, nullptr, nullptr) &&
      freeBytes.QuadPart < bytes) {
    PrintError(u"pevrosa-host: the clip would take " + ByteSizeText(bytes) +
               u", and the drive of " + folder + u" has " + ByteSizeText(freeBytes.QuadPart) +
               u" free; clip fewer or smaller frames (--frames, --width, --height)\n");
    return kExitBadArguments;
  }

  // A host file: a clip that fails, or is stopped, leaves nothing at the
  // name.
  HostFile clip;
  if (!BeginHostFileOrSay(outPath, clip, u"the clip")) return kExitOtherFailure;
  std::vector<std::uint16_t> frame(static_cast<std::size_t>(arguments.width) * arguments.height *
                                   kHf64WordsPerPixel);
  const std::size_t frameBytes = frame.size() * sizeof frame[0];
  std::optional<CatchingInterrupts> catching;
  catching.emplace();  // the loop stops and the file is abandoned
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  // Only a console is redrawn: a redirected standard error is for errors.
  const bool showProgress = ProgressGoesToConsole();
  Clock::time_point lastDrawn = start;
  bool progressShown = false;
  const auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  bool ok = true;
  int written = 0;
  for (; written < arguments.frameCount && ok && !InterruptAsked(); ++written) {
    RenderDemoFrame(written, arguments.frameCount, arguments.width, arguments.height, frame.data());
    ok = WriteHostFileBytes(clip, frame.data(), frameBytes);
    // Progress only for a clip that takes a while.
    if (showProgress && Clock::now() - lastDrawn >= std::chrono::milliseconds(100)) {
      lastDrawn = Clock::now();
      progressShown = true;
      ShowProgressLine(
          FormatProgressLine(written + 1, arguments.frameCount, seconds(), "frames written"),
          false);
    }
  }
  const std::optional<InterruptCause> interrupted = InterruptAsked();
  catching.reset();
  if (progressShown)
    ShowProgressLine(FormatProgressLine(written, arguments.frameCount, seconds(), "frames written"),
                     true);
  if (interrupted) {
    AbandonHostFile(clip);
    PrintError(u"pevrosa-host: clip interrupted (" +
               std::u16string(InterruptCauseText(*interrupted)) + u") after " +
               CountText(written, u"frame") + u"; nothing was written to \"" + outPath + u"\"" +
               (clip.earlierFile == RemovedHostFile::removed
                    ? u", and the earlier file there was removed\n"
                    : u"\n"));
    return kExitInterrupted;
  }
  if (!ok || !FinishHostFile(clip)) {
    SayHostFileFailure(clip, u"the clip");
    return kExitOtherFailure;
  }
  PrintOut(u"Wrote " + DecimalText(arguments.frameCount) + u" demo frames of " +
           DecimalText(arguments.width) + u" x " + DecimalText(arguments.height) +
           u" HF64 pixels to " + outPath + u"\n");
  return kExitSuccess;
}
