// The output entry point: writes an export job as numbered PNG files.
#pragma once

#include "export/ExportMachine.h"
#include "plugin/OutputJob.h"

// The entry point named in the plug-in's table (Windows only): the export
// on this machine, with GDI+ and as many cores as the process may use.
bool OutputSequence(const OutputJob* job);

// The export on `machine`. With one core, or a single frame, frames are
// written one after another through SavePngFrame; otherwise they are
// encoded in parallel, with the same callbacks and the same files.
bool OutputSequenceOn(const OutputJob* job, const ExportMachine& machine);
