#include "host/RawInput.h"

#include "host/ConsoleOutput.h"
#include "host/WideText.h"

bool OpenRawInput(const HostArguments& arguments, RawInput& input, int& frameCount) {
  input.file = _wfopen(AsWide(arguments.inputPath), L"rb");
  if (!input.file) {
    PrintError(u"pevrosa-host: cannot open the frame file \"" + arguments.inputPath + u"\"\n");
    return false;
  }
  const RawFrameFileCheck check =
      CheckRawFrameFile(input.file, arguments.width, arguments.height,
                        arguments.frameCountGiven ? arguments.frameCount : -1);
  if (!check.ok) {
    PrintError(u"pevrosa-host: cannot read frames from \"" + arguments.inputPath + u"\": " +
               check.error + u"\n");
    return false;
  }
  input.frames = check.frames;
  frameCount = arguments.frameCountGiven ? arguments.frameCount : check.frames.frameCount;
  return true;
}
