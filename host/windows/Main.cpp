// pevrosa-host: runs an output plug-in the way the editor does. The
// commands are the rows of HostCommands(), the options those of
// HostOptions().
#include <windows.h>

#include <string>
#include <vector>

#include "host/core/HostArguments.h"
#include "host/windows/Commands.h"
#include "host/windows/GdiplusProbe.h"
#include "host/windows/HostOutput.h"
#include "host/windows/Win32.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::u16string> words;
  for (int i = 1; i < argc; ++i) words.push_back(FromWide(argv[i]));
  // bench's copies of itself, which no user starts.
  if (IsGdiplusWorkerCommand(words)) return RunGdiplusWorker(words);
  const HostArgumentsResult parsed = ParseHostArguments(HostCommands(), words);
  if (!parsed.ok) {
    PrintError(u"pevrosa-host: " + parsed.error + u"\n" + HelpPointerText(parsed.command));
    return kExitBadArguments;
  }
  switch (parsed.action) {
    case HostAction::help:
      PrintOut(parsed.command ? CommandUsageText(*parsed.command) : HostUsageText(HostCommands()));
      return kExitSuccess;
    case HostAction::version: PrintOut(HostVersionText()); return kExitSuccess;
    case HostAction::run: return RunHostCommand(parsed.command->command, parsed.arguments);
  }
  return kExitBadArguments;
}
