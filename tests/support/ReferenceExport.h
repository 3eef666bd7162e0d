// An export written the simple way, as the oracle of the export's tests:
// the frame loop of a one-frame-at-a-time export, calling the portable
// frame writer once for every frame and stopping at the first failure.
// The export under test must leave what this leaves, on any number of
// cores; it shares none of the export's loop, pipeline or writer session.
#pragma once

#include "encode/FrameWriterPlatform.h"
#include "export/ExportJob.h"

bool ReferenceExport(const ExportJob& job, const FrameWriterPlatform& writer);
