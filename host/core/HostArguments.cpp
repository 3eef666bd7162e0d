#include "host/core/HostArguments.h"

#include "host/core/BenchReport.h"
#include "host/core/CheckCases.h"
#include "host/core/MessageText.h"
#include "naming/FileNamingTexts.h"

namespace {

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

bool NumberInRange(const HostOptionSpec& option, std::u16string_view text, long long low,
                   long long high, int& into, std::u16string& error) {
  const std::optional<long long> value = ParseNumber(text);
  if (!value || *value < low || *value > high) {
    error = std::u16string(option.name) + u" takes a whole number from " + DecimalText(low) +
            u" to " + DecimalText(high) + u", not \"" + std::u16string(text) + u"\"";
    return false;
  }
  into = static_cast<int>(*value);
  return true;
}

bool FileName(const HostOptionSpec& option, std::u16string_view text, std::u16string& into,
              std::u16string& error) {
  if (text.empty()) {
    error = std::u16string(option.name) + u" needs a file name";
    return false;
  }
  into = text;
  return true;
}

// One of check's cases, by its name.
bool CheckCaseValue(std::u16string_view text, std::u16string& into, std::u16string& error) {
  if (!FindCheckCase(text)) {
    error = u"check has no case \"" + std::u16string(text) + u"\"; its cases: " + CheckCaseNames();
    return false;
  }
  into = text;
  return true;
}

using Arguments = HostArguments;
using Option = HostOptionSpec;
using Error = std::u16string;

constexpr HostOptionSpec kOptions[] = {
    {u"--width",
     u"W",
     {u"export", u"clip", u"bench"},
     u"frame width in pixels",
     [](const Arguments& a) { return DecimalText(a.width); },
     [](const Option& o, std::u16string_view v, Arguments& a, Error& e) {
       a.widthGiven = true;
       return NumberInRange(o, v, 1, kMaxFrameSide, a.width, e);
     }},
    {u"--height",
     u"H",
     {u"export", u"clip", u"bench"},
     u"frame height in pixels",
     [](const Arguments& a) { return DecimalText(a.height); },
     [](const Option& o, std::u16string_view v, Arguments& a, Error& e) {
       a.heightGiven = true;
       return NumberInRange(o, v, 1, kMaxFrameSide, a.height, e);
     }},
    {u"--frames",
     u"N",
     {u"export", u"clip", u"bench"},
     u"frame count",
     [](const Arguments& a) { return DecimalText(a.frameCount); },
     [](const Option& o, std::u16string_view v, Arguments& a, Error& e) {
       a.frameCountGiven = true;
       return NumberInRange(o, v, 0, kMaxFrameCount, a.frameCount, e);
     }},
    {u"--out",
     u"FILE",
     {u"clip"},
     u"the raw HF64 file to write (needed)",
     nullptr,
     [](const Option& o, std::u16string_view v, Arguments& a, Error& e) {
       return FileName(o, v, a.outPath, e);
     }},
    {u"--input",
     u"FILE",
     {u"export"},
     u"raw HF64 frames instead of the demo clip, all of them unless --frames is given (needs "
     u"--width and --height)",
     nullptr,
     [](const Option& o, std::u16string_view v, Arguments& a, Error& e) {
       return FileName(o, v, a.inputPath, e);
     }},
    {u"--number-format",
     u"TEXT",
     {u"export"},
     u"set the plug-in's number format through its dialog",
     nullptr,
     [](const Option& o, std::u16string_view v, Arguments& a, Error& e) {
       // Refused here, before the dialog, which would keep only the start
       // of a longer one and export under a format nobody typed.
       if (v.size() > kNumberFormatCapacity - 1) {
         e = std::u16string(o.name) + u" takes at most " + DecimalText(kNumberFormatCapacity - 1) +
             u" characters, as many as the plug-in's dialog holds; this one has " +
             DecimalText(v.size());
         return false;
       }
       a.numberFormat = std::u16string(v);  // an empty format is a real setting
       return true;
     }},
    {u"--divide",
     u"on|off",
     {u"export"},
     u"set the divide-by-alpha option through its dialog",
     nullptr,
     [](const Option&, std::u16string_view v, Arguments& a, Error& e) {
       if (v == u"on" || v == u"1") a.divideRgbByAlpha = true;
       else if (v == u"off" || v == u"0") a.divideRgbByAlpha = false;
       else e = u"--divide takes on or off, not \"" + std::u16string(v) + u"\"";
       return e.empty();
     }},
    {u"--config",
     u"",
     {u"export"},
     u"open the plug-in's dialog before the export",
     nullptr,
     [](const Option&, std::u16string_view, Arguments& a, Error&) {
       a.openConfigDialog = true;
       return true;
     }},
    {u"--contact-sheet",
     u"FILE",
     {u"export"},
     u"afterwards, draw the written frames into one PNG",
     nullptr,
     [](const Option& o, std::u16string_view v, Arguments& a, Error& e) {
       return FileName(o, v, a.contactSheetPath, e);
     }},
    {u"--abort-after",
     u"K",
     {u"export"},
     u"answer the abort query at frame K, as Ctrl+C does",
     nullptr,
     [](const Option& o, std::u16string_view v, Arguments& a, Error& e) {
       return NumberInRange(o, v, 0, kMaxFrameCount, a.abortAfter, e);
     }},
    {u"--abort-after",
     u"PHASE",
     {u"bench"},
     u"stop as Ctrl+C does, once that phase has begun",
     nullptr,
     [](const Option&, std::u16string_view v, Arguments& a, Error& e) {
       if (!FindBenchPhase(v))
         e = u"bench has no phase \"" + std::u16string(v) + u"\"; its phases: " + BenchPhaseNames();
       a.abortAfterName = v;
       return e.empty();
     },
     BenchPhaseNames},
    {u"--abort-after",
     u"CASE",
     {u"check"},
     u"stop as Ctrl+C does, once that case has begun",
     nullptr,
     [](const Option&, std::u16string_view v, Arguments& a, Error& e) {
       return CheckCaseValue(v, a.abortAfterName, e);
     },
     CheckCaseNames},
    {u"--preload",
     u"",
     {u"export"},
     u"make or read every frame into memory before the export, so that the time in the plug-in is "
     u"the plug-in's own",
     nullptr,
     [](const Option&, std::u16string_view, Arguments& a, Error&) {
       a.preload = true;
       return true;
     }},
    {u"--folder",
     u"FOLDER",
     {u"bench"},
     u"write the frames there and keep them (default: a temporary folder, removed afterwards)",
     nullptr,
     [](const Option& o, std::u16string_view v, Arguments& a, Error& e) {
       return FileName(o, v, a.folderPath, e);
     }},
    {u"--only",
     u"NAME",
     {u"check"},
     u"run that one case alone",
     nullptr,
     [](const Option&, std::u16string_view v, Arguments& a, Error& e) {
       return CheckCaseValue(v, a.onlyCase, e);
     },
     CheckCaseNames},
    {u"--summary-json",
     u"FILE",
     {u"export", u"bench", u"check"},
     u"also write the summary as JSON (UTF-8) to FILE, for scripts; a run that stops before its "
     u"work leaves none",
     nullptr,
     [](const Option& o, std::u16string_view v, Arguments& a, Error& e) {
       return FileName(o, v, a.summaryJsonPath, e);
     }},
};

bool IsHelpWord(std::u16string_view word) { return word == u"--help" || word == u"-h"; }

bool IsVersionWord(std::u16string_view word) {
  return word == u"--version" || word == u"-V" || word == u"version";
}

const HostCommandSpec* FindCommand(std::span<const HostCommandSpec> commands,
                                   std::u16string_view name) {
  for (const HostCommandSpec& command : commands)
    if (command.name == name) return &command;
  return nullptr;
}

// The option of that name that goes with the command; else any of that name
// (for the error), else null.
const HostOptionSpec* FindOption(std::u16string_view name, std::u16string_view command,
                                 bool& goesWithCommand) {
  const HostOptionSpec* found = nullptr;
  goesWithCommand = false;
  for (const HostOptionSpec& option : kOptions) {
    if (option.name != name) continue;
    if (option.commands.Has(command)) {
      goesWithCommand = true;
      return &option;
    }
    found = &option;
  }
  return found;
}

std::size_t WordCount(std::u16string_view text) {
  std::size_t count = 0;
  bool inWord = false;
  for (char16_t c : text) {
    const bool blank = c == u' ';
    if (!blank && !inWord) ++count;
    inWord = !blank;
  }
  return count;
}

std::u16string_view Word(std::u16string_view text, std::size_t index) {
  std::size_t start = 0;
  for (;;) {
    while (start < text.size() && text[start] == u' ') ++start;
    std::size_t end = text.find(u' ', start);
    if (end == std::u16string_view::npos) end = text.size();
    if (index-- == 0) return text.substr(start, end - start);
    start = end;
  }
}

// "the plug-in file" for PLUGIN, "the save path" for SAVE_PATH, else the word.
std::u16string OperandText(std::u16string_view operand) {
  if (operand == u"PLUGIN") return u"the plug-in file";
  if (operand == u"SAVE_PATH") return u"the save path";
  if (operand == u"FOLDER") return u"the folder";
  return std::u16string(operand);
}

struct Parser {
  std::span<const HostCommandSpec> commands;
  HostArgumentsResult result;

  bool Fail(std::u16string message) {
    result.error = std::move(message);
    return false;
  }

  bool Help(const HostCommandSpec* command) {
    result.action = HostAction::help;
    result.command = command;
    return true;
  }

  bool Parse(const std::vector<std::u16string>& words) {
    if (words.empty()) return Fail(u"no command given");
    const std::u16string& name = words[0];
    if (name == u"help" || IsHelpWord(name)) {
      if (words.size() == 1) return Help(nullptr);
      const HostCommandSpec* about = FindCommand(commands, words[1]);
      if (!about) return Fail(u"help knows no command \"" + words[1] + u"\"");
      if (words.size() > 2) return Fail(u"unexpected argument \"" + words[2] + u"\"");
      return Help(about);
    }
    if (IsVersionWord(name)) {
      if (words.size() > 1) return Fail(u"unexpected argument \"" + words[1] + u"\"");
      result.action = HostAction::version;
      return true;
    }
    const HostCommandSpec* command = FindCommand(commands, name);
    if (!command) return Fail(u"unknown command \"" + name + u"\"");
    result.command = command;
    result.action = HostAction::run;
    HostArguments& arguments = result.arguments;
    if (command->setDefaults) command->setDefaults(arguments);

    std::vector<std::u16string> positional;
    std::vector<std::u16string_view> seen;
    for (std::size_t i = 1; i < words.size(); ++i) {
      const std::u16string_view word = words[i];
      if (IsHelpWord(word)) return Help(command);
      if (word.size() < 2 || word.substr(0, 2) != u"--") {
        positional.emplace_back(word);
        continue;
      }
      const std::size_t equals = word.find(u'=');
      const std::u16string_view optionName = word.substr(0, equals);
      bool goesWithCommand = false;
      const HostOptionSpec* option = FindOption(optionName, name, goesWithCommand);
      if (!option) return Fail(u"unknown option " + std::u16string(optionName));
      if (!goesWithCommand) return Fail(std::u16string(optionName) + u" does not go with " + name);
      for (std::u16string_view earlier : seen)
        if (earlier == option->name) return Fail(std::u16string(optionName) + u" is given twice");
      seen.push_back(option->name);

      std::u16string_view value;
      if (option->valueName.empty()) {
        if (equals != std::u16string_view::npos)
          return Fail(std::u16string(optionName) + u" takes no value");
      } else if (equals != std::u16string_view::npos) {
        value = word.substr(equals + 1);
      } else {
        if (i + 1 >= words.size()) return Fail(std::u16string(optionName) + u" needs a value");
        value = words[++i];
      }
      std::u16string error;
      if (!option->set(*option, value, arguments, error)) return Fail(error);
    }

    const std::size_t wanted = WordCount(command->operands);
    if (positional.size() > wanted)
      return Fail(u"unexpected argument \"" + positional[wanted] + u"\"");
    if (positional.size() < wanted) {
      std::u16string missing;
      for (std::size_t k = 0; k < wanted; ++k)
        missing += (k == 0            ? u""
                    : k + 1 == wanted ? u" and "
                                      : u", ") +
                   OperandText(Word(command->operands, k));
      return Fail(name + u" needs " + missing);
    }
    for (std::size_t k = 0; k < wanted; ++k) {
      const std::u16string_view operand = Word(command->operands, k);
      if (positional[k].empty())
        return Fail(OperandText(operand) + (operand == u"PLUGIN" ? u" name" : u"") + u" is empty");
      if (operand == u"PLUGIN") arguments.pluginPath = positional[k];
      else if (operand == u"SAVE_PATH") arguments.savePath = positional[k];
      else if (operand == u"FOLDER") arguments.folderPath = positional[k];
    }

    if (!arguments.inputPath.empty() && !(arguments.widthGiven && arguments.heightGiven))
      return Fail(u"--input needs --width and --height: a raw file does not say its frame size");
    if (std::u16string error = CheckFrameSize(arguments.width, arguments.height); !error.empty())
      return Fail(error);
    if (command->check)
      if (std::u16string error = command->check(arguments); !error.empty()) return Fail(error);
    return true;
  }
};

}  // namespace

std::span<const HostOptionSpec> HostOptions() { return kOptions; }

HostArgumentsResult ParseHostArguments(std::span<const HostCommandSpec> commands,
                                       const std::vector<std::u16string>& words) {
  Parser parser{commands, {}};
  parser.result.ok = parser.Parse(words);
  return parser.result;
}

std::u16string CheckFrameSize(int width, int height) {
  if (static_cast<long long>(width) * height <= kMaxFramePixels) return {};
  return u"a frame of " + DecimalText(width) + u" x " + DecimalText(height) +
         u" pixels is larger than the host's limit of " + DecimalText(kMaxFramePixels) + u" pixels";
}
