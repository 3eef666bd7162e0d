// The host's command line, parsed without touching the system, and the exit
// statuses it ends with: the program's interface for users and scripts.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class HostCommand { help, info, config, exportFrames, clip, bench };

struct HostArguments {
  HostCommand command = HostCommand::help;
  std::u16string pluginPath;  // info, config, export, bench
  std::u16string savePath;    // export
  std::u16string outPath;     // clip: the raw HF64 file to write
  std::u16string inputPath;   // export: raw HF64 frames instead of the demo clip
  std::u16string contactSheetPath;
  std::u16string summaryJsonPath;  // export, bench: the summary as JSON, for scripts
  std::u16string folderPath;       // bench: where the frames go; empty: a temporary folder
  // The defaults are the demo clip's; bench's are 1920 x 1080 and 120 frames.
  int width = 320;
  int height = 180;
  int frameCount = 48;  // for a raw input: all of its frames unless given
  bool frameCountGiven = false;
  std::optional<std::u16string> numberFormat;
  std::optional<bool> divideRgbByAlpha;
  bool openConfigDialog = false;  // export: let the user set the settings first
  int abortAfter = -1;            // export: answer the abort query at this frame
  bool preload = false;           // export: every frame in memory before the export starts
};

struct HostArgumentsResult {
  bool ok = false;
  HostArguments arguments;
  std::u16string error;
};

// arguments: the command line without the program's name.
HostArgumentsResult ParseHostArguments(const std::vector<std::u16string>& arguments);

// The usage text that help prints and argument errors point to.
const char16_t* HostUsageText();

// Largest frame the host hands out: 64 Mpixels, 512 MiB of HF64.
inline constexpr int kMaxFrameSide = 16384;
inline constexpr long long kMaxFramePixels = 64LL * 1024 * 1024;
inline constexpr int kMaxFrameCount = 1000000;

enum ExitStatus : int {
  kExitSuccess = 0,
  kExitPluginFailed = 1,      // the plug-in reported failure
  kExitBadArguments = 2,      // or --preload asked for more frames than memory holds
  kExitPluginUnusable = 3,    // the file does not load, or is not an output plug-in
  kExitFramesUnreadable = 4,  // the raw frame file cannot be opened or read
  kExitOtherFailure = 5,      // a clip, contact sheet or summary file not written, a dialog
                              // that did not open
};
