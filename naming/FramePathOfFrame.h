// Which file frame i of an export gets, or why it gets none: the one rule
// by which the plug-in names its frames and by which a host finds them
// again. The frame's file name is the save path's base name, the number
// text that the number format makes of i, and the extension, behind the
// save path's folder.
//
// The number text may not take the frame out of that folder, nor name
// something that is not a file: it may hold no character that Windows
// allows in no name (: * ? " < > | and U+0001 to U+001F; ':' would name
// an NTFS stream), and may make no part of the path "." or "..". A
// backslash or a slash of its own is kept, so that "\%05d" still writes
// into a folder beside the save path's name.
#pragma once

#include <string_view>

#include "naming/FrameNameReason.h"
#include "naming/SavePathParts.h"

// Why no frame of an export gets a file, decided before the first frame is
// asked for: the number format is refused, or the text it adds holds a
// character or makes a part of the path that no frame may have. `named`
// when frames can be named (each may still fail at its own index).
FrameNameReason NumberFormatRefusal(const SavePathParts& parts, std::u16string_view numberFormat);

// Splits the save path of an export with this number format: `named` with
// `parts` ready for ComposePathOfFrame, or why no frame of the export can
// be named (the split's reason first, then NumberFormatRefusal's).
FrameNameReason SplitSavePathForFrames(const char16_t* savePath, std::u16string_view numberFormat,
                                       SavePathParts* parts);

// Makes parts->path the path of frame `index`: `named`, or why the frame
// gets no file. On deviceName parts->path is the device's name; on every
// other reason it ends at the folder, so that no cut name is left to be
// saved to.
FrameNameReason ComposePathOfFrame(SavePathParts* parts, std::u16string_view numberFormat,
                                   int index);
