// A recorder of the frame writer's seam that any test can put around any
// platform, the real GDI+ above all: every call goes on to that platform
// and is written down, with what was acquired and not yet given back.
// Safe to call from every encoding thread at once.
#pragma once

#include <string>
#include <vector>

#include "encode/FrameWriterPlatform.h"

// Records the calls made to the platform returned, which passes them on to
// `platform`; the record starts empty.
const FrameWriterPlatform& RecordCallsTo(const FrameWriterPlatform& platform);

// The calls recorded so far, by name: "GdiplusStartup", "GlobalAlloc 24",
// "CreateTemporaryFile", "Save", "Rename", "Close", ...
std::vector<std::string> RecordedCalls();

// What was acquired through the recorder and not given back; empty when
// all is well.
std::string RecordedLeftovers();
