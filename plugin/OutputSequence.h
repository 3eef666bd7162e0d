// The output entry point named in the plug-in's table.
#pragma once

#include "plugin/OutputJob.h"

// Writes the host's export job as numbered PNG files through GDI+, on as
// many cores as the process may use. True when the job ran to its end or
// the user aborted (the last error is then left as it was); false when it
// was refused or a frame failed, with the failure's system error code as
// the calling thread's last error, as a Win32 function that returns BOOL
// leaves it.
bool OutputSequence(const OutputJob* job);
