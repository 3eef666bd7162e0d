#include "host/windows/Commands.h"

int RunHostCommand(HostCommand command, const HostArguments& arguments) {
  switch (command) {
    case HostCommand::info: return RunInfoCommand(arguments);
    case HostCommand::config: return RunConfigCommand(arguments);
    case HostCommand::exportJob: return RunExportCommand(arguments);
    case HostCommand::clip: return RunClipCommand(arguments);
    case HostCommand::bench: return RunBenchCommand(arguments);
    case HostCommand::check: return RunCheckCommand(arguments);
  }
  return kExitBadArguments;
}
