// The usage text, made from the rows of the command and option tables.
#include <algorithm>

#include "PevrosaVersion.h"
#include "host/core/HostArguments.h"

namespace {

constexpr std::size_t kLineWidth = 80;
constexpr std::size_t kCommandIndent = 6;
constexpr std::size_t kOptionColumn = kCommandIndent + 23;  // where an option's help starts

// text as lines of at most kLineWidth characters, words kept whole: the
// first line goes on after head, the others start at column indent.
std::u16string Wrapped(std::u16string head, std::u16string_view text, std::size_t indent) {
  std::u16string lines;
  std::u16string line = std::move(head);
  bool lineHasWords = false;
  std::size_t start = 0;
  while (start < text.size()) {
    if (text[start] == u' ' || text[start] == u'\n') {
      ++start;
      continue;
    }
    std::size_t end = start;
    while (end < text.size() && text[end] != u' ' && text[end] != u'\n') ++end;
    const std::u16string_view word = text.substr(start, end - start);
    if (lineHasWords && line.size() + 1 + word.size() > kLineWidth) {
      lines += line + u"\n";
      line.assign(indent, u' ');
      lineHasWords = false;
    }
    if (lineHasWords) line += u' ';
    line += word;
    lineHasWords = true;
    start = end;
  }
  return lines + line + u"\n";
}

std::u16string OptionLines(const HostOptionSpec& option, const HostArguments& defaults) {
  std::u16string head(kCommandIndent, u' ');
  head += option.name;
  if (!option.valueName.empty()) {
    head += u' ';
    head += option.valueName;
  }
  head.resize(std::max(head.size() + 2, kOptionColumn), u' ');
  std::u16string help(option.help);
  if (option.valueNames) help += u": " + option.valueNames();
  if (option.shownDefault) {
    help += u" (default ";
    help += option.shownDefault(defaults);
    help += u")";
  }
  return Wrapped(std::move(head), help, kOptionColumn);
}

std::u16string CommandLines(const HostCommandSpec& command) {
  HostArguments defaults;
  if (command.setDefaults) command.setDefaults(defaults);
  std::u16string options;
  for (const HostOptionSpec& option : HostOptions())
    if (option.commands.Has(command.name)) options += OptionLines(option, defaults);
  std::u16string text = u"  pevrosa-host ";
  text += command.name;
  if (!command.operands.empty()) {
    text += u' ';
    text += command.operands;
  }
  if (!options.empty()) text += u" [options]";
  text += u"\n";
  text += Wrapped(std::u16string(kCommandIndent, u' '), command.description, kCommandIndent);
  return text + options;
}

}  // namespace

std::u16string CommandUsageText(const HostCommandSpec& command) {
  std::u16string text = u"usage:\n";
  return text += CommandLines(command);
}

std::u16string HelpPointerText(const HostCommandSpec* command) {
  return command
             ? u"See \"pevrosa-host help " + std::u16string(command->name) + u"\" for its usage.\n"
             : std::u16string(u"See \"pevrosa-host help\" for the commands.\n");
}

std::u16string HostUsageText(std::span<const HostCommandSpec> commands) {
  std::u16string text =
      u"pevrosa-host " PEVROSA_VERSION_TEXT_U16 u": runs an output plug-in as the editor does\n"
      u"usage:\n";
  for (const HostCommandSpec& command : commands) text += CommandLines(command);
  text +=
      u"  pevrosa-host help [COMMAND]\n"
      u"      these commands, or one command's usage alone (also COMMAND --help, -h)\n"
      u"  pevrosa-host --version\n"
      u"      the host's version (also -V, version)\n"
      u"exit status: 0 done; 1 the plug-in reported failure; 2 bad arguments, or\n"
      u"  frames too many to preload or to clip; 3 the plug-in file does not load or\n"
      u"  is not an output plug-in; 4 the frame file cannot be read; 5 anything else\n"
      u"  that failed; 6 interrupted by Ctrl+C, Ctrl+Break, a closed console window\n"
      u"  or --abort-after; 7 Cancel in the dialog of export --config, nothing\n"
      u"  exported\n";
  return text;
}

std::u16string HostVersionText() { return u"pevrosa-host " PEVROSA_VERSION_TEXT_U16 u"\n"; }
