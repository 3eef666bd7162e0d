// The export: every frame of a job written as its own numbered PNG file.
#pragma once

#include "export/ExportJob.h"
#include "export/ExportMachine.h"
#include "export/ExportOutcome.h"

// Writes the job's frames on `machine`. Failed when the job was refused
// before any frame (a save path or number format that cannot name the
// frames, a pipeline that could not start) or a frame failed, with the
// reason; succeeded when it ran to its end; aborted when the user
// cancelled. The first failed frame ends the export: on a full disk or a
// missing folder every later frame would fail as well, after the host had
// rendered each one for nothing.
ExportOutcome ExportFrameSequence(const ExportJob& job, const ExportMachine& machine);
