// clip: the demo clip written as a raw HF64 file.
#include <cstdio>
#include <vector>

#include "host/Commands.h"
#include "host/ConsoleOutput.h"
#include "host/DemoClip.h"
#include "host/ExitStatus.h"
#include "host/MessageText.h"
#include "host/RawFrameFile.h"
#include "host/WideText.h"
#include "plugin/OutputJob.h"

int RunClipCommand(const HostArguments& arguments) {
  std::FILE* file = _wfopen(AsWide(arguments.outPath), L"wb");
  if (!file) {
    PrintError(u"pevrosa-host: cannot create \"" + arguments.outPath + u"\"\n");
    return kExitOtherFailure;
  }
  std::vector<std::uint16_t> frame(static_cast<std::size_t>(arguments.width) * arguments.height *
                                   kHf64WordsPerPixel);
  bool ok = true;
  for (int i = 0; i < arguments.frameCount && ok; ++i) {
    RenderDemoFrame(i, arguments.frameCount, arguments.width, arguments.height, frame.data());
    ok = WriteRawFrame(file, frame.data(), arguments.width, arguments.height);
  }
  ok = std::fclose(file) == 0 && ok;
  if (!ok) {
    PrintError(u"pevrosa-host: cannot write \"" + arguments.outPath + u"\"\n");
    return kExitOtherFailure;
  }
  PrintOut(u"Wrote " + DecimalText(arguments.frameCount) + u" demo frames of " +
           DecimalText(arguments.width) + u" x " + DecimalText(arguments.height) +
           u" HF64 pixels to " + arguments.outPath + u"\n");
  return kExitSuccess;
}
