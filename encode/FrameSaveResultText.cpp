#include "encode/FrameSaveResult.h"

const char* FrameSaveResultText(FrameSaveResult result) {
  switch (result) {
    case FrameSaveResult::saved: return "saved";
    case FrameSaveResult::bufferNotAllocated: return "no memory for the frame's pixels";
    case FrameSaveResult::bitmapNotCreated: return "GDI+ made no bitmap";
    case FrameSaveResult::encoderNotFound: return "GDI+ has no PNG encoder";
    case FrameSaveResult::saveFailed: return "the file could not be written";
    case FrameSaveResult::temporaryFileNotCreated:
      return "no temporary file could be made in the frame's folder";
    case FrameSaveResult::obstacleAtName:
      return "a folder or a read-only file stands at the frame's name";
    case FrameSaveResult::renameRefused: return "the file could not be put under the frame's name";
  }
  return "not a frame save result";
}
