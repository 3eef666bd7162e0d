// The functions that run the host's commands (whose rows are
// HostCommands()), each returning the process's exit status.
#pragma once

#include "host/core/HostArguments.h"

// Runs the command that a row of HostCommands() names. A command without a
// case here is a warning of the compiler's.
int RunHostCommand(HostCommand command, const HostArguments& arguments);

int RunInfoCommand(const HostArguments& arguments);
int RunConfigCommand(const HostArguments& arguments);
int RunClipCommand(const HostArguments& arguments);
int RunExportCommand(const HostArguments& arguments);
int RunBenchCommand(const HostArguments& arguments);
int RunCheckCommand(const HostArguments& arguments);
