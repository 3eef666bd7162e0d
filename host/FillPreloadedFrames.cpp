/*
 * Checks that the whole clip fits in free memory, allocates it, then fills it frame by frame. Each
 * failure prints its message before returning, so the caller only has to pass the status on. A
 * failed read stops the loop and leaves the remaining frames unfilled, so the frames are complete
 * only after kExitSuccess.
 */
#include "host/FillPreloadedFrames.h"

#include <cstdint>

#include "host/ConsoleOutput.h"
#include "host/DemoClip.h"
#include "host/ExitStatus.h"
#include "host/MessageText.h"
#include "host/ProcessMemory.h"
#include "plugin/OutputJob.h"

int FillPreloadedFrames(const HostArguments& arguments, const RawFrameFile* rawFrames,
                        int frameCount, PreloadedFrames& frames) {
  std::uint64_t freeMemory = FreePhysicalMemory();
  if (freeMemory == 0) freeMemory = UINT64_MAX;  // unknown: the allocation will tell
  const PreloadSize size =
      CheckPreloadSize(frameCount, arguments.width, arguments.height, freeMemory);
  if (!size.fits) {
    PrintError(u"pevrosa-host: " + size.error + u"\n");
    return kExitBadArguments;
  }
  PrintOut(u"Preloading " + CountText(frameCount, u"frame") + u" (" + MebibyteText(size.bytes) +
           u")\n");
  // The cast comes first so that the whole product is computed in 64 bits; width times height
  // alone would be an int product.
  const std::uint64_t frameBytes =
      static_cast<std::uint64_t>(arguments.width) * arguments.height * kHf64BytesPerPixel;
  // The check above only compared sizes with the memory free at that moment, so the allocation can
  // still fail and has its own message.
  if (!frames.Allocate(frameCount, frameBytes)) {
    PrintError(u"pevrosa-host: cannot preload " + CountText(frameCount, u"frame") + u": " +
               MebibyteText(size.bytes) +
               u" of memory cannot be had; export fewer frames, or without --preload\n");
    return kExitBadArguments;
  }
  for (int i = 0; i < frameCount; ++i) {
    if (!rawFrames) {
      RenderDemoFrame(i, frameCount, arguments.width, arguments.height, frames.Frame(i));
    } else if (!ReadRawFrame(*rawFrames, i, frames.Frame(i))) {
      PrintError(u"pevrosa-host: cannot read frame " + DecimalText(i) + u" from \"" +
                 arguments.inputPath + u"\"\n");
      return kExitFramesUnreadable;
    }
  }
  return kExitSuccess;
}
