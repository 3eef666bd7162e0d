// The host's command line, parsed without touching the system, and the exit
// statuses it ends with: the program's interface for users and scripts.
//
// Two tables drive it. The commands are the rows of HostCommands(), each
// with its operands, defaults and check; the options are the rows of
// HostOptions(), each naming the commands it goes with and the setter that
// puts its value into HostArguments. Parsing and the usage text both read
// the rows, so adding an option is adding a row, and adding a command is
// adding its row and the case that runs it (RunHostCommand, in the
// Windows program).
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct HostArguments {
  std::u16string pluginPath;  // info, config, export, bench, check
  std::u16string savePath;    // export
  std::u16string outPath;     // clip: the raw HF64 file to write
  std::u16string inputPath;   // export: raw HF64 frames instead of the demo clip
  std::u16string contactSheetPath;
  std::u16string summaryJsonPath;  // export, bench, check: the summary as JSON, for scripts
  std::u16string folderPath;       // bench: where the frames go; empty: a temporary folder;
                                   // check: the folder it checks in
  std::u16string onlyCase;         // check: the one case to run; empty: every case
  // The defaults are the demo clip's; a command's row can set others.
  int width = 320;
  int height = 180;
  int frameCount = 48;  // for a raw input: all of its frames unless given
  bool frameCountGiven = false;
  bool widthGiven = false;
  bool heightGiven = false;
  std::optional<std::u16string> numberFormat;
  std::optional<bool> divideRgbByAlpha;
  bool openConfigDialog = false;  // export: let the user set the settings first
  int abortAfter = -1;            // export: answer the abort query at this frame
  std::u16string abortAfterName;  // bench: the phase, check: the case that --abort-after names
  bool preload = false;           // export: every frame in memory before the export starts
};

// Which command a row is, for the program that runs it.
enum class HostCommand { info, config, exportJob, clip, bench, check };

// One command: its name, the positional arguments it takes and what it
// does.
struct HostCommandSpec {
  HostCommand command;
  std::u16string_view name;
  // The positional arguments' names, one word each ("PLUGIN SAVE_PATH"):
  // their count is what the command takes.
  std::u16string_view operands;
  // Shown under its usage line; lines end in '\n'.
  std::u16string_view description;
  // Defaults other than HostArguments' own; may be null.
  void (*setDefaults)(HostArguments& arguments);
  // What the command needs beyond its rows: the error, or empty. May be null.
  std::u16string (*check)(const HostArguments& arguments);
};

// Every command, in the order help lists them.
std::span<const HostCommandSpec> HostCommands();

// The commands an option goes with, by name.
struct CommandSet {
  std::array<std::u16string_view, 6> names;

  constexpr bool Has(std::u16string_view name) const {
    for (std::u16string_view member : names)
      if (!member.empty() && member == name) return true;
    return false;
  }
};

struct HostOptionSpec {
  std::u16string_view name;       // "--width"
  std::u16string_view valueName;  // "W"; empty: a flag, which takes no value
  CommandSet commands;
  std::u16string_view help;  // one line, or more joined by '\n'
  // The default it shows under a command, from that command's defaults; may
  // be null.
  std::u16string (*shownDefault)(const HostArguments& defaults);
  // Puts the value into arguments; false, with the reason in error, when the
  // value is not one it takes.
  bool (*set)(const HostOptionSpec& option, std::u16string_view value, HostArguments& arguments,
              std::u16string& error);
  // The values it takes, from the table that holds them, shown after its
  // help; may be null.
  std::u16string (*valueNames)() = nullptr;
};

// Every option, in the order help lists them.
std::span<const HostOptionSpec> HostOptions();

enum class HostAction { run, help, version };

struct HostArgumentsResult {
  bool ok = false;
  HostAction action = HostAction::help;
  // run: the command to run. help: the one asked about, or null for all of
  // them. On an error: the command it is about, or null.
  const HostCommandSpec* command = nullptr;
  HostArguments arguments;
  std::u16string error;
};

// words: the command line without the program's name.
HostArgumentsResult ParseHostArguments(std::span<const HostCommandSpec> commands,
                                       const std::vector<std::u16string>& words);

// What help prints: every command with its options, then the exit statuses.
std::u16string HostUsageText(std::span<const HostCommandSpec> commands);

// One command's usage alone: help COMMAND, COMMAND --help, COMMAND -h.
std::u16string CommandUsageText(const HostCommandSpec& command);

// --version: "pevrosa-host 1.2.3\n".
std::u16string HostVersionText();

// The line after an argument error: where the usage is.
std::u16string HelpPointerText(const HostCommandSpec* command);

// Largest frame the host hands out: 64 Mpixels, 512 MiB of HF64.
inline constexpr int kMaxFrameSide = 16384;
inline constexpr long long kMaxFramePixels = 64LL * 1024 * 1024;
inline constexpr int kMaxFrameCount = 1000000;

// The frame size against the host's limits: the error, or empty.
std::u16string CheckFrameSize(int width, int height);

enum ExitStatus : int {
  kExitSuccess = 0,
  kExitPluginFailed = 1,      // the plug-in reported failure
  kExitBadArguments = 2,      // or --preload asked for more frames than memory holds, or a
                              // clip larger than its drive has room for
  kExitPluginUnusable = 3,    // the file does not load, or is not an output plug-in
  kExitFramesUnreadable = 4,  // the raw frame file cannot be opened or read
  kExitOtherFailure = 5,      // a clip, contact sheet or summary file not written, a dialog
                              // that did not open, a check that could try no case
  kExitInterrupted = 6,       // Ctrl+C, Ctrl+Break or a closed console (or --abort-after, which
                              // stands in for them) ended the command
  kExitCancelled = 7,         // Cancel in export --config's dialog: nothing was exported
};
