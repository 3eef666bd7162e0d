#include "host/windows/Commands.h"

namespace {

// The options that go with each command are in HostOptions(), by its name.
constexpr HostCommandSpec kCommands[] = {
    {u"info", u"PLUGIN", u"the plug-in's name, information text, file filter and settings text",
     nullptr, nullptr, RunInfoCommand},
    {u"config", u"PLUGIN",
     u"opens the plug-in's settings dialog (settings last while the host runs; needs a display)",
     nullptr, nullptr, RunConfigCommand},
    {u"export", u"PLUGIN SAVE_PATH",
     u"one export job, as the editor runs it; the plug-in writes one PNG file per frame, of the "
     u"demo clip or of raw HF64 frames",
     nullptr, nullptr, RunExportCommand},
    {u"clip", u"", u"writes the demo clip's frames as a raw HF64 file", nullptr, CheckClip,
     RunClipCommand},
    {u"bench", u"PLUGIN",
     u"exports the demo clip with its frames preloaded, once on one core and once on all, and "
     u"prints the frames per second of each, the speed-up, the processor and the Windows version",
     SetBenchDefaults, CheckBench, RunBenchCommand},
    {u"check", u"PLUGIN FOLDER",
     u"runs in FOLDER what only Windows can answer (frames held open or read-only, a killed "
     u"export, load cycles, a long save path) and says of each whether it holds, or why it "
     u"could not try; exit status 1 when one that applies does not, 5 when none could be tried",
     nullptr, nullptr, RunCheckCommand},
};

}  // namespace

std::span<const HostCommandSpec> HostCommands() { return kCommands; }
