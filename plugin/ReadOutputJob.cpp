#include "plugin/ReadOutputJob.h"

ExportJob ReadOutputJob(const OutputJob* job) {
  return ExportJob{
      .width = job->width,
      .height = job->height,
      .frameCount = job->frameCount,
      .savePath = job->savePath,
      .getFrame = job->getFrame,
      .isAborted = job->isAborted,
      .reportProgress = job->reportProgress,
  };
}
