// A frame's path from the split save path and the current number format.
#pragma once

#include <string_view>

#include "export/SavePathParts.h"

// The number format as it stands in the settings now.
std::u16string_view CurrentNumberFormat();

// Makes parts->path the path of frame `frameIndex`, with the number format
// read at this moment. False when the number text or the path cannot be
// held whole: that frame fails rather than write under a cut name.
bool ComposePathOfFrame(SavePathParts* parts, int frameIndex);
