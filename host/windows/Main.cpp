// pevrosa-host: runs an output plug-in the way the editor does. See
// HostUsageText for the commands.
#include <windows.h>

#include <string>
#include <vector>

#include "host/core/HostArguments.h"
#include "host/windows/Commands.h"
#include "host/windows/HostOutput.h"
#include "host/windows/Win32.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::u16string> words;
  for (int i = 1; i < argc; ++i) words.push_back(FromWide(argv[i]));
  const HostArgumentsResult parsed = ParseHostArguments(words);
  if (!parsed.ok) {
    PrintError(u"pevrosa-host: " + parsed.error + u"\n\n" + HostUsageText());
    return kExitBadArguments;
  }
  switch (parsed.arguments.command) {
    case HostCommand::help: PrintOut(HostUsageText()); return kExitSuccess;
    case HostCommand::info: return RunInfoCommand(parsed.arguments);
    case HostCommand::config: return RunConfigCommand(parsed.arguments);
    case HostCommand::exportFrames: return RunExportCommand(parsed.arguments);
    case HostCommand::clip: return RunClipCommand(parsed.arguments);
    case HostCommand::bench: return RunBenchCommand(parsed.arguments);
  }
  return kExitBadArguments;
}
