// An export written the simple way, as the oracle of the export's tests:
// the frame loop of a one-frame-at-a-time export over one frame writer,
// each frame written alone from its own buffer to its file, stopping at
// the first failure with its reason. The export under test must leave
// what this leaves, and end as this ends, on any number of cores; it
// shares none of the export's loop or pipeline, only the writer's public
// steps.
#pragma once

#include "encode/FrameWriterPlatform.h"
#include "export/ExportJob.h"
#include "export/ExportOutcome.h"

ExportOutcome ReferenceExport(const ExportJob& job, const FrameWriterPlatform& platform);
