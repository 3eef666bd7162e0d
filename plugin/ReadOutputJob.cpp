#include "plugin/ReadOutputJob.h"

// The export asks for frames with the code that the host knows. The
// callbacks are copied below as they are, which compiles only while the
// record's types and the export's have the same signatures.
static_assert(kHostFrameFormatHf64 == kFrameFormatHf64);

ExportJob ReadOutputJob(const OutputJob* job, const ExportSettings* settings) {
  return ExportJob{
      .width = job->width,
      .height = job->height,
      .frameCount = job->frameCount,
      .savePath = job->savePath,
      .getFrame = job->getFrame,
      .isAborted = job->isAborted,
      .reportProgress = job->reportProgress,
      .settings = settings,
  };
}
