// --preload: every frame of the job made or read into memory before the
// plug-in is called.
#pragma once

#include "host/HostArguments.h"
#include "host/PreloadedFrames.h"
#include "host/RawFrameFile.h"

// frameCount frames from rawFrames, or from the demo clip when it is null,
// into frames, after checking that they fit in memory. kExitSuccess, or the
// exit status after saying why not.
int FillPreloadedFrames(const HostArguments& arguments, const RawFrameFile* rawFrames,
                        int frameCount, PreloadedFrames& frames);
