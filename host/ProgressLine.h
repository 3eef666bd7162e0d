// The one-line progress bar the host redraws while an export runs.
#pragma once

#include <string>

// framesDone of frameCount frames after seconds: a bar, the count, the share
// done and the frames per second so far, e.g.
// "[############------------]  12/48  25%   4.1 frames/s".
std::string FormatProgressLine(int framesDone, int frameCount, double seconds);
