// Looks up GDI+'s PNG encoder.
#pragma once

#include "encode/FrameWriterPlatform.h"

// Fills *clsid with the CLSID of the first encoder in the platform's list
// whose MIME type is exactly "image/png" and returns true; returns false
// when there is none or the list could not be had. GDI+ must be started.
bool FindPngEncoder(const FrameWriterPlatform& platform, EncoderClsid* clsid);
