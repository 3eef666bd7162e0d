// The export's frames encoded on worker threads, one frame per worker at a
// time, while the host's thread fetches and converts the next ones.
//
// Only the PNG encoding and the saving leave the host's thread. The host's
// callbacks, the reading of the settings and the conversion of each frame's
// pixels into its own ARGB buffer stay on the thread that called the
// export, in the order and with the arguments of the one-frame-at-a-time
// export, so every file is the same byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "export/ExportMachine.h"
#include "export/SavePathParts.h"
#include "plugin/OutputJob.h"

struct FramePipelinePlan {
  int encodingThreads;  // below 2: the export runs one frame at a time
  int framesInFlight;   // converted frames held at once, waiting or encoding
};

// How many threads encode and how many frames may be in flight for a job
// of `frameCount` frames of `frameBytes` bytes of ARGB: a thread per core,
// a few frames more than threads so that a thread that finishes finds the
// next frame waiting, and never more than half the available memory.
FramePipelinePlan PlanFramePipeline(int coreCount, std::uint64_t availableMemoryBytes,
                                    std::size_t frameBytes, int frameCount);

enum class FramePipelineOutcome {
  notStarted,   // GDI+, the encoder, the buffers or the threads could not be had;
                // no host callback was made
  finished,     // every frame written, or the user aborted and the frames
                // fetched before were written
  frameFailed,  // a frame failed; the frames in flight were finished
};

// Runs the job's frame loop with `plan`, for frames of `frameBytes` bytes of
// ARGB (not 0). GDI+ is started once for all the workers and the PNG
// encoder looked up once; everything, threads included, is released before
// it returns. `parts` holds the split save path.
FramePipelineOutcome RunFramePipeline(const OutputJob* job, SavePathParts* parts,
                                      const ExportMachine& machine, FramePipelinePlan plan,
                                      std::size_t frameBytes);
