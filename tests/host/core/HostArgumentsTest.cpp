#include "host/core/HostArguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::u16string>;

std::string Narrow(const std::u16string& text) { return {text.begin(), text.end()}; }

HostArgumentsResult Parse(const Words& words) { return ParseHostArguments(HostCommands(), words); }

// The program's row of the command of that name.
const HostCommandSpec& Command(std::u16string_view name) {
  for (const HostCommandSpec& command : HostCommands())
    if (command.name == name) return command;
  ADD_FAILURE() << "no command " << Narrow(std::u16string(name));
  return HostCommands().front();
}

std::u16string_view CommandOf(const HostArgumentsResult& result) {
  return result.command ? result.command->name : u"(none)";
}

HostArguments ParseOk(const Words& words) {
  const HostArgumentsResult result = Parse(words);
  EXPECT_TRUE(result.ok) << Narrow(result.error);
  EXPECT_EQ(result.action, HostAction::run);
  return result.arguments;
}

TEST(HostArguments, ExportWithDefaults) {
  EXPECT_EQ(CommandOf(Parse({u"export", u"Pevrosa.auo2", u"shot.png"})), u"export");
  const HostArguments a = ParseOk({u"export", u"Pevrosa.auo2", u"out\\shot.png"});
  EXPECT_EQ(a.pluginPath, u"Pevrosa.auo2");
  EXPECT_EQ(a.savePath, u"out\\shot.png");
  EXPECT_EQ(a.width, 320);
  EXPECT_EQ(a.height, 180);
  EXPECT_EQ(a.frameCount, 48);
  EXPECT_FALSE(a.frameCountGiven);
  EXPECT_FALSE(a.numberFormat.has_value());
  EXPECT_FALSE(a.divideRgbByAlpha.has_value());
  EXPECT_FALSE(a.openConfigDialog);
  EXPECT_EQ(a.abortAfter, -1);
  EXPECT_FALSE(a.preload);
  EXPECT_TRUE(a.inputPath.empty());
  EXPECT_TRUE(a.contactSheetPath.empty());
  EXPECT_TRUE(a.summaryJsonPath.empty());
}

TEST(HostArguments, ExportWithEveryOptionInBothSpellings) {
  const HostArguments a = ParseOk({u"export",
                                   u"--width=64",
                                   u"p.auo2",
                                   u"--height",
                                   u"36",
                                   u"s.png",
                                   u"--frames",
                                   u"0",
                                   u"--input",
                                   u"clip.hf64",
                                   u"--number-format=",
                                   u"--divide",
                                   u"off",
                                   u"--config",
                                   u"--contact-sheet=sheet.png",
                                   u"--abort-after",
                                   u"3",
                                   u"--preload",
                                   u"--summary-json",
                                   u"summary.json"});
  EXPECT_EQ(a.pluginPath, u"p.auo2");
  EXPECT_EQ(a.savePath, u"s.png");
  EXPECT_EQ(a.width, 64);
  EXPECT_EQ(a.height, 36);
  EXPECT_EQ(a.frameCount, 0);
  EXPECT_TRUE(a.frameCountGiven);
  EXPECT_EQ(a.inputPath, u"clip.hf64");
  ASSERT_TRUE(a.numberFormat.has_value());
  EXPECT_EQ(*a.numberFormat, u"");  // an empty format is a real setting
  EXPECT_EQ(a.divideRgbByAlpha, false);
  EXPECT_TRUE(a.openConfigDialog);
  EXPECT_EQ(a.contactSheetPath, u"sheet.png");
  EXPECT_EQ(a.abortAfter, 3);
  EXPECT_TRUE(a.preload);
  EXPECT_EQ(a.summaryJsonPath, u"summary.json");
}

TEST(HostArguments, OtherCommands) {
  EXPECT_EQ(CommandOf(Parse({u"info", u"p.auo2"})), u"info");
  EXPECT_EQ(ParseOk({u"config", u"p.auo2"}).pluginPath, u"p.auo2");
  EXPECT_EQ(CommandOf(Parse({u"clip", u"--out", u"c"})), u"clip");
  const HostArguments clip = ParseOk({u"clip", u"--out", u"c.hf64", u"--frames", u"5"});
  EXPECT_EQ(clip.outPath, u"c.hf64");
  EXPECT_EQ(clip.frameCount, 5);
  EXPECT_EQ(ParseOk({u"export", u"p", u"s", u"--divide", u"1"}).divideRgbByAlpha, true);
  const HostArguments bench = ParseOk({u"bench", u"p.auo2"});
  EXPECT_EQ(bench.pluginPath, u"p.auo2");
  EXPECT_EQ(bench.width, 1920);
  EXPECT_EQ(bench.height, 1080);
  EXPECT_EQ(bench.frameCount, 120);
  EXPECT_TRUE(bench.folderPath.empty());
  const HostArguments small =
      ParseOk({u"bench", u"p", u"--frames=3", u"--width", u"64", u"--height", u"36", u"--folder",
               u"out", u"--summary-json", u"b.json"});
  EXPECT_EQ(small.frameCount, 3);
  EXPECT_EQ(small.width, 64);
  EXPECT_EQ(small.height, 36);
  EXPECT_EQ(small.folderPath, u"out");
  EXPECT_EQ(small.summaryJsonPath, u"b.json");
  EXPECT_EQ(ParseOk({u"export", u"p", u"s", u"--width", u"16384", u"--height", u"4096"}).width,
            16384);
  const HostArguments check = ParseOk({u"check", u"p.auo2", u"D:\\frames"});
  EXPECT_EQ(check.pluginPath, u"p.auo2");
  EXPECT_EQ(check.folderPath, u"D:\\frames");
  EXPECT_TRUE(check.onlyCase.empty());
  const HostArguments one =
      ParseOk({u"check", u"p", u"f", u"--only", u"read-only", u"--summary-json", u"c.json"});
  EXPECT_EQ(one.onlyCase, u"read-only");
  EXPECT_EQ(one.summaryJsonPath, u"c.json");
  // --abort-after names a frame for export, a phase for bench, a case for check.
  EXPECT_EQ(ParseOk({u"bench", u"p", u"--abort-after", u"one-core"}).abortAfterName, u"one-core");
  EXPECT_EQ(ParseOk({u"check", u"p", u"f", u"--abort-after=long-path"}).abortAfterName,
            u"long-path");
}

TEST(HostArguments, RefusesBadCommandLinesWithAReason) {
  struct Case {
    Words words;
    std::u16string reason;  // a part of the error text
  };
  const Case cases[] = {
      {{}, u"no command"},
      {{u"exprot", u"p", u"s"}, u"unknown command"},
      {{u"export", u"p"}, u"the plug-in file and the save path"},
      {{u"info"}, u"needs the plug-in file"},
      {{u"info", u"p", u"extra"}, u"unexpected argument \"extra\""},
      {{u"export", u"", u"s"}, u"plug-in file name is empty"},
      {{u"export", u"p", u""}, u"save path is empty"},
      {{u"export", u"p", u"s", u"--colour"}, u"unknown option --colour"},
      {{u"export", u"p", u"s", u"--width"}, u"--width needs a value"},
      {{u"export", u"p", u"s", u"--width", u"0"}, u"from 1 to 16384"},
      {{u"export", u"p", u"s", u"--width", u"16385"}, u"from 1 to 16384"},
      {{u"export", u"p", u"s", u"--width", u"-5"}, u"not \"-5\""},
      {{u"export", u"p", u"s", u"--height", u"12px"}, u"not \"12px\""},
      {{u"export", u"p", u"s", u"--frames", u"99999999999999"}, u"--frames takes"},
      {{u"export", u"p", u"s", u"--width", u"16384", u"--height", u"16384"}, u"host's limit"},
      {{u"export", u"p", u"s", u"--divide", u"yes"}, u"--divide takes on or off"},
      {{u"export", u"p", u"s", u"--config=1"}, u"--config takes no value"},
      {{u"export", u"p", u"s", u"--preload=on"}, u"--preload takes no value"},
      {{u"export", u"p", u"s", u"--contact-sheet="}, u"needs a file name"},
      {{u"export", u"p", u"s", u"--summary-json"}, u"--summary-json needs a value"},
      {{u"export", u"p", u"s", u"--summary-json="}, u"needs a file name"},
      {{u"clip", u"--out", u"c", u"--summary-json", u"j"}, u"does not go with clip"},
      {{u"export", u"p", u"s", u"--frames", u"2", u"--frames", u"3"}, u"given twice"},
      {{u"export", u"p", u"s", u"--input", u"c.hf64", u"--width", u"4"}, u"--input needs"},
      {{u"export", u"p", u"s", u"--out", u"x"}, u"--out does not go with export"},
      {{u"info", u"p", u"--width", u"4"}, u"--width does not go with info"},
      {{u"clip", u"--width", u"4"}, u"clip needs --out"},
      {{u"clip", u"--out", u"c", u"--divide", u"on"}, u"--divide does not go with clip"},
      {{u"clip", u"--out", u"c", u"--preload"}, u"--preload does not go with clip"},
      {{u"bench"}, u"bench needs the plug-in file"},
      {{u"bench", u"p", u"--frames", u"0"}, u"bench needs at least one frame"},
      {{u"bench", u"p", u"--preload"}, u"--preload does not go with bench"},
      {{u"bench", u"p", u"--folder="}, u"needs a file name"},
      {{u"export", u"p", u"s", u"--folder", u"f"}, u"--folder does not go with export"},
      {{u"check", u"p"}, u"needs the plug-in file and the folder"},
      {{u"check", u"p", u""}, u"the folder is empty"},
      {{u"check", u"p", u"f", u"--only", u"held"}, u"check has no case \"held\"; its cases: "},
      {{u"check", u"p", u"f", u"--frames", u"3"}, u"--frames does not go with check"},
      {{u"export", u"p", u"s", u"--only", u"read-only"}, u"--only does not go with export"},
      {{u"bench", u"p", u"--abort-after", u"2"},
       u"bench has no phase \"2\"; its phases: preload, one-core, all-cores, gdiplus"},
      {{u"check", u"p", u"f", u"--abort-after", u"one-core"}, u"check has no case \"one-core\""},
      {{u"export", u"p", u"s", u"--abort-after", u"read-only"}, u"--abort-after takes a whole"},
      {{u"clip", u"--out", u"c", u"--abort-after", u"1"}, u"--abort-after does not go with clip"},
      {{u"help", u"render"}, u"help knows no command \"render\""},
      {{u"help", u"export", u"now"}, u"unexpected argument \"now\""},
      {{u"--version", u"now"}, u"unexpected argument \"now\""},
      {{u"-V", u"now"}, u"unexpected argument \"now\""},
      {{u"export", u"p", u"s", u"--number-format", std::u16string(260, u'd')},
       u"--number-format takes at most 259 characters, as many as the plug-in's dialog holds; "
       u"this one has 260"},
      {{u"export", u"p", u"s", u"--number-format=" + std::u16string(100000, u'd')},
       u"this one has 100000"},
  };
  for (const Case& c : cases) {
    const HostArgumentsResult result = Parse(c.words);
    std::string line;
    for (const std::u16string& w : c.words) line += Narrow(w) + " ";
    EXPECT_FALSE(result.ok) << line;
    EXPECT_NE(result.error.find(c.reason), std::u16string::npos)
        << line << "-> " << Narrow(result.error);
  }  // As many characters as the dialog holds are taken.
  EXPECT_TRUE(Parse({u"export", u"p", u"s", u"--number-format", std::u16string(259, u'd')}).ok);
}

TEST(HostArguments, HelpForAllOrOneCommandAndTheVersion) {
  struct Case {
    Words words;
    HostAction action;
    std::u16string_view command;
  };
  const Case cases[] = {
      {{u"help"}, HostAction::help, u"(none)"},
      {{u"--help"}, HostAction::help, u"(none)"},
      {{u"-h"}, HostAction::help, u"(none)"},
      {{u"help", u"export"}, HostAction::help, u"export"},
      {{u"export", u"--help"}, HostAction::help, u"export"},
      {{u"export", u"-h"}, HostAction::help, u"export"},
      // Asking for help wins over what is missing after it.
      {{u"export", u"p.auo2", u"--width", u"64", u"-h"}, HostAction::help, u"export"},
      {{u"clip", u"--help"}, HostAction::help, u"clip"},
      {{u"--version"}, HostAction::version, u"(none)"},
      {{u"-V"}, HostAction::version, u"(none)"},
      {{u"version"}, HostAction::version, u"(none)"},
  };
  for (const Case& c : cases) {
    const HostArgumentsResult result = Parse(c.words);
    EXPECT_TRUE(result.ok) << Narrow(c.words[0]) << " " << Narrow(result.error);
    EXPECT_EQ(result.action, c.action) << Narrow(c.words[0]);
    EXPECT_EQ(CommandOf(result), c.command) << Narrow(c.words[0]);
  }
  // An error names the command it is about, for the pointer to its help.
  EXPECT_EQ(CommandOf(Parse({u"export", u"p", u"s", u"--width", u"0"})), u"export");
  EXPECT_EQ(HelpPointerText(Parse({u"export", u"p"}).command),
            u"See \"pevrosa-host help export\" for its usage.\n");
  EXPECT_EQ(HelpPointerText(nullptr), u"See \"pevrosa-host help\" for the commands.\n");
}

// The usage text is made from the rows: each command lists exactly the
// options whose rows name it, with the defaults its own row sets, and no
// line is wider than a console.
TEST(HostUsage, EachCommandListsItsOwnOptionsWithItsDefaults) {
  const std::u16string all = HostUsageText(HostCommands());
  EXPECT_EQ(all.find(u"pevrosa-host "), 0u);
  for (const HostCommandSpec& command : HostCommands()) {
    const std::u16string usage = CommandUsageText(command);
    EXPECT_EQ(usage.find(u"usage:\n  pevrosa-host " + std::u16string(command.name)), 0u)
        << Narrow(usage);
    EXPECT_NE(all.find(usage.substr(7)), std::u16string::npos) << Narrow(usage);
    // Rows may share a name (--abort-after) and differ in what they take.
    for (const HostOptionSpec& option : HostOptions()) {
      std::u16string head = u"      " + std::u16string(option.name) + u" ";
      if (!option.valueName.empty()) head += std::u16string(option.valueName) + u" ";
      const bool listed = usage.find(head) != std::u16string::npos;
      EXPECT_EQ(listed, option.commands.Has(command.name))
          << Narrow(std::u16string(command.name)) << " " << Narrow(std::u16string(option.name));
    }
  }
  const std::u16string bench = CommandUsageText(Command(u"bench"));
  EXPECT_NE(bench.find(u"(default 1920)"), std::u16string::npos) << Narrow(bench);
  EXPECT_NE(bench.find(u"(default 120)"), std::u16string::npos) << Narrow(bench);
  const std::u16string exportUsage = CommandUsageText(Command(u"export"));
  EXPECT_NE(exportUsage.find(u"  pevrosa-host export PLUGIN SAVE_PATH [options]\n"),
            std::u16string::npos);
  EXPECT_NE(exportUsage.find(u"(default 48)"), std::u16string::npos);
  EXPECT_EQ(CommandUsageText(Command(u"info")).find(u"[options]"), std::u16string::npos);
  std::size_t start = 0;
  while (start < all.size()) {
    const std::size_t end = all.find(u'\n', start);
    ASSERT_NE(end, std::u16string::npos);
    EXPECT_LE(end - start, 80u) << Narrow(all.substr(start, end - start));
    start = end + 1;
  }
  EXPECT_EQ(HostVersionText().find(u"pevrosa-host "), 0u);
}

}  // namespace
