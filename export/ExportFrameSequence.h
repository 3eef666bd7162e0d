// The export: every frame of a job written as its own numbered PNG file.
#pragma once

#include "export/ExportJob.h"
#include "export/ExportMachine.h"

// Writes the job's frames on `machine`. Returns false when the job was
// refused (a save path or number format that cannot name the frames) or a
// frame failed, true when it ran to its end or the user aborted. The first
// failed frame ends the export: on a full disk or a missing folder every
// later frame would fail as well, after the host had rendered each one for
// nothing.
bool ExportFrameSequence(const ExportJob& job, const ExportMachine& machine);
