// The host's commands; each returns the process's exit status.
#pragma once

#include "host/core/HostArguments.h"

int RunInfoCommand(const HostArguments& arguments);
int RunConfigCommand(const HostArguments& arguments);
int RunClipCommand(const HostArguments& arguments);
int RunExportCommand(const HostArguments& arguments);
int RunBenchCommand(const HostArguments& arguments);
