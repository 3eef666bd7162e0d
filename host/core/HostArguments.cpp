#include "host/core/HostArguments.h"

#include <array>
#include <string_view>

#include "PevrosaVersion.h"
#include "host/core/MessageText.h"

namespace {

// The commands with the arguments they take: PLUGIN, and for export
// SAVE_PATH.
struct CommandSpec {
  std::u16string_view name;
  HostCommand command;
  std::size_t positional;
};

constexpr std::array kCommands{
    CommandSpec{u"info", HostCommand::info, 1},
    CommandSpec{u"config", HostCommand::config, 1},
    CommandSpec{u"export", HostCommand::exportFrames, 2},
    CommandSpec{u"clip", HostCommand::clip, 0},
    CommandSpec{u"bench", HostCommand::bench, 1},
};

const CommandSpec* FindCommand(std::u16string_view name) {
  for (const CommandSpec& command : kCommands)
    if (command.name == name) return &command;
  return nullptr;
}

enum class OptionKind { number, text, onOff, flag };

struct OptionSpec {
  std::u16string_view name;
  OptionKind kind;
  bool forExport;
  bool forClip;
  bool forBench;
};

constexpr std::array kOptions{
    OptionSpec{u"--width", OptionKind::number, true, true, true},
    OptionSpec{u"--height", OptionKind::number, true, true, true},
    OptionSpec{u"--frames", OptionKind::number, true, true, true},
    OptionSpec{u"--out", OptionKind::text, false, true, false},
    OptionSpec{u"--input", OptionKind::text, true, false, false},
    OptionSpec{u"--number-format", OptionKind::text, true, false, false},
    OptionSpec{u"--divide", OptionKind::onOff, true, false, false},
    OptionSpec{u"--config", OptionKind::flag, true, false, false},
    OptionSpec{u"--contact-sheet", OptionKind::text, true, false, false},
    OptionSpec{u"--abort-after", OptionKind::number, true, false, false},
    OptionSpec{u"--preload", OptionKind::flag, true, false, false},
    OptionSpec{u"--summary-json", OptionKind::text, true, false, true},
    OptionSpec{u"--folder", OptionKind::text, false, false, true},
};

// bench's frames: the size that bench/export-throughput.sh measures, and
// enough frames that the run on every core lasts long enough to time.
constexpr int kBenchWidth = 1920;
constexpr int kBenchHeight = 1080;
constexpr int kBenchFrames = 120;

const OptionSpec* FindOption(std::u16string_view name) {
  for (const OptionSpec& option : kOptions)
    if (option.name == name) return &option;
  return nullptr;
}

// Plain decimal digits only: no sign, no spaces, no hexadecimal.
std::optional<long long> ParseNumber(std::u16string_view text) {
  if (text.empty() || text.size() > 12) return std::nullopt;
  long long value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  return value;
}

struct Parser {
  HostArguments arguments;
  std::u16string error;
  std::vector<std::u16string_view> seen;

  bool Fail(std::u16string message) {
    error = std::move(message);
    return false;
  }

  bool NumberInRange(std::u16string_view name, std::u16string_view text, long long low,
                     long long high, int& into) {
    const std::optional<long long> value = ParseNumber(text);
    if (!value || *value < low || *value > high)
      return Fail(std::u16string(name) + u" takes a whole number from " + DecimalText(low) +
                  u" to " + DecimalText(high) + u", not \"" + std::u16string(text) + u"\"");
    into = static_cast<int>(*value);
    return true;
  }

  bool Apply(const OptionSpec& option, std::u16string_view value) {
    const std::u16string_view name = option.name;
    if (name == u"--width") return NumberInRange(name, value, 1, kMaxFrameSide, arguments.width);
    if (name == u"--height") return NumberInRange(name, value, 1, kMaxFrameSide, arguments.height);
    if (name == u"--frames") {
      arguments.frameCountGiven = true;
      return NumberInRange(name, value, 0, kMaxFrameCount, arguments.frameCount);
    }
    if (name == u"--abort-after")
      return NumberInRange(name, value, 0, kMaxFrameCount, arguments.abortAfter);
    if (name == u"--divide") {
      if (value == u"on" || value == u"1") arguments.divideRgbByAlpha = true;
      else if (value == u"off" || value == u"0") arguments.divideRgbByAlpha = false;
      else return Fail(u"--divide takes on or off, not \"" + std::u16string(value) + u"\"");
      return true;
    }
    if (name == u"--config") {
      arguments.openConfigDialog = true;
      return true;
    }
    if (name == u"--preload") {
      arguments.preload = true;
      return true;
    }
    if (value.empty() && name != u"--number-format")
      return Fail(std::u16string(name) + u" needs a file name");
    if (name == u"--out") arguments.outPath = value;
    else if (name == u"--input") arguments.inputPath = value;
    else if (name == u"--number-format") arguments.numberFormat = std::u16string(value);
    else if (name == u"--contact-sheet") arguments.contactSheetPath = value;
    else if (name == u"--summary-json") arguments.summaryJsonPath = value;
    else if (name == u"--folder") arguments.folderPath = value;
    return true;
  }

  bool Parse(const std::vector<std::u16string>& words) {
    if (words.empty()) return Fail(u"no command given");
    const std::u16string& command = words[0];
    if (command == u"help" || command == u"--help" || command == u"-h") {
      arguments.command = HostCommand::help;
      return true;
    }
    const CommandSpec* spec = FindCommand(command);
    if (!spec) return Fail(u"unknown command \"" + command + u"\"");
    arguments.command = spec->command;
    const std::size_t positionalWanted = spec->positional;
    if (arguments.command == HostCommand::bench) {
      arguments.width = kBenchWidth;
      arguments.height = kBenchHeight;
      arguments.frameCount = kBenchFrames;
    }

    std::vector<std::u16string> positional;
    for (std::size_t i = 1; i < words.size(); ++i) {
      const std::u16string_view word = words[i];
      if (word.size() < 2 || word.substr(0, 2) != u"--") {
        positional.emplace_back(word);
        continue;
      }
      const std::size_t equals = word.find(u'=');
      const std::u16string_view name = word.substr(0, equals);
      const OptionSpec* option = FindOption(name);
      if (!option) return Fail(u"unknown option " + std::u16string(name));
      const bool applies = arguments.command == HostCommand::exportFrames ? option->forExport
                           : arguments.command == HostCommand::clip       ? option->forClip
                           : arguments.command == HostCommand::bench      ? option->forBench
                                                                          : false;
      if (!applies) return Fail(std::u16string(name) + u" does not go with " + command);
      for (std::u16string_view earlier : seen)
        if (earlier == option->name) return Fail(std::u16string(name) + u" is given twice");
      seen.push_back(option->name);

      std::u16string_view value;
      if (option->kind == OptionKind::flag) {
        if (equals != std::u16string_view::npos)
          return Fail(std::u16string(name) + u" takes no value");
      } else if (equals != std::u16string_view::npos) {
        value = word.substr(equals + 1);
      } else {
        if (i + 1 >= words.size()) return Fail(std::u16string(name) + u" needs a value");
        value = words[++i];
      }
      if (!Apply(*option, value)) return false;
    }

    if (positional.size() != positionalWanted) {
      if (positional.size() > positionalWanted)
        return Fail(u"unexpected argument \"" + positional[positionalWanted] + u"\"");
      return Fail(positionalWanted == 2 && positional.size() == 1
                      ? u"export needs the plug-in file and the save path"
                      : command + u" needs the plug-in file");
    }
    if (positionalWanted >= 1) arguments.pluginPath = positional[0];
    if (positionalWanted >= 2) arguments.savePath = positional[1];
    if (positionalWanted >= 1 && arguments.pluginPath.empty())
      return Fail(u"the plug-in file name is empty");
    if (positionalWanted >= 2 && arguments.savePath.empty()) return Fail(u"the save path is empty");

    if (arguments.command == HostCommand::clip && arguments.outPath.empty())
      return Fail(u"clip needs --out FILE");
    if (arguments.command == HostCommand::bench && arguments.frameCount == 0)
      return Fail(u"bench needs at least one frame");
    const bool widthGiven = Given(u"--width");
    const bool heightGiven = Given(u"--height");
    if (!arguments.inputPath.empty() && !(widthGiven && heightGiven))
      return Fail(u"--input needs --width and --height: a raw file does not say its frame size");
    if (static_cast<long long>(arguments.width) * arguments.height > kMaxFramePixels)
      return Fail(u"a frame of " + DecimalText(arguments.width) + u" x " +
                  DecimalText(arguments.height) + u" pixels is larger than the host's limit of " +
                  DecimalText(kMaxFramePixels) + u" pixels");
    return true;
  }

  bool Given(std::u16string_view name) const {
    for (std::u16string_view earlier : seen)
      if (earlier == name) return true;
    return false;
  }
};

}  // namespace

HostArgumentsResult ParseHostArguments(const std::vector<std::u16string>& words) {
  Parser parser;
  HostArgumentsResult result;
  result.ok = parser.Parse(words);
  result.arguments = parser.arguments;
  result.error = parser.error;
  return result;
}

const char16_t* HostUsageText() {
  return u"pevrosa-host " PEVROSA_VERSION_TEXT_U16 u": runs an output plug-in as the editor does\n"
         u"usage:\n"
         u"  pevrosa-host info PLUGIN\n"
         u"      the plug-in's name, information text, file filter and settings text\n"
         u"  pevrosa-host config PLUGIN\n"
         u"      opens the plug-in's settings dialog (settings last while the host runs)\n"
         u"  pevrosa-host export PLUGIN SAVE_PATH [options]\n"
         u"      one export job; the plug-in writes one PNG file per frame\n"
         u"      --width W --height H   frame size (demo clip: 320 x 180)\n"
         u"      --frames N             frame count (demo clip: 48; raw input: all)\n"
         u"      --input FILE           raw HF64 frames instead of the demo clip\n"
         u"                             (needs --width and --height)\n"
         u"      --number-format TEXT   set the plug-in's number format through its dialog\n"
         u"      --divide on|off        set the divide-by-alpha option through its dialog\n"
         u"      --config               open the plug-in's dialog before the export\n"
         u"      --contact-sheet FILE   afterwards, draw the written frames into one PNG\n"
         u"      --abort-after K        answer the abort query at frame K (as Ctrl+C does)\n"
         u"      --preload              make or read every frame into memory before the export,\n"
         u"                             so that the time in the plug-in is the plug-in's own\n"
         u"      --summary-json FILE    also write the summary as JSON (UTF-8) to FILE, for\n"
         u"                             scripts; a run that stops before the export leaves none\n"
         u"  pevrosa-host clip --out FILE [--width W] [--height H] [--frames N]\n"
         u"      writes the demo clip's frames as a raw HF64 file\n"
         u"  pevrosa-host bench PLUGIN [options]\n"
         u"      exports the demo clip with its frames preloaded, once on one core and\n"
         u"      once on all, and prints the frames per second of each, the speed-up,\n"
         u"      the processor and the Windows version\n"
         u"      --frames N             frame count (default 120)\n"
         u"      --width W --height H   frame size (default 1920 x 1080)\n"
         u"      --folder FOLDER        write the frames there and keep them (default: a\n"
         u"                             temporary folder, removed afterwards)\n"
         u"      --summary-json FILE    also write the figures as JSON (UTF-8) to FILE\n"
         u"  pevrosa-host help\n"
         u"exit status: 0 done; 1 the plug-in reported failure; 2 bad arguments, or\n"
         u"  frames too many to preload; 3 the plug-in file does not load or is not an\n"
         u"  output plug-in; 4 the frame file cannot be read; 5 anything else that failed\n";
}
