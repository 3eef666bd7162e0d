// bench's GDI+ phase: GDI+'s own PNG encoder, apart from the plug-in,
// saving the same frame as the plug-in would hand it (the demo clip's frame
// converted to ARGB by the plug-in's conversion) one save at a time on one
// thread, once on each of N threads at once placed over the processor
// groups as the plug-in places its workers, and once in each of N copies of
// the host at once. Every saver has its own bitmap and its own stream of a
// fixed size made before the clock starts, so that nothing is allocated
// while it is timed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/core/GdiplusVerdict.h"

// Measures the three rates of the HF64 frame `pixels` (frame `frame` of a
// demo clip `frameCount` frames long) into probe. An interrupt that the
// host's console handler marks stops every saver within a save, and false
// comes back; false also after saying why the saves could not be timed.
bool MeasureGdiplus(const std::uint16_t* pixels, int width, int height, int frame, int frameCount,
                    GdiplusProbe& probe);

// Whether the command line is that of a copy started by MeasureGdiplus.
bool IsGdiplusWorkerCommand(const std::vector<std::u16string>& words);
// Such a copy's whole run; its answer goes to the standard output.
int RunGdiplusWorker(const std::vector<std::u16string>& words);
