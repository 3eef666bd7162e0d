// The host's commands, one row each, with their own defaults and checks:
// what the parser and the usage text read, here where the portable tests
// parse with the program's own rows. The Windows program runs them.
#include "host/core/HostArguments.h"

namespace {

// bench's frames: the size that bench/export-throughput.sh measures, and
// enough frames that the run on every core lasts long enough to time.
void SetBenchDefaults(HostArguments& arguments) {
  arguments.width = 1920;
  arguments.height = 1080;
  arguments.frameCount = 120;
}

std::u16string CheckClip(const HostArguments& arguments) {
  return arguments.outPath.empty() ? u"clip needs --out FILE" : u"";
}

std::u16string CheckBench(const HostArguments& arguments) {
  return arguments.frameCount == 0 ? u"bench needs at least one frame" : u"";
}

// The options that go with each command are in HostOptions(), by its name.
constexpr HostCommandSpec kCommands[] = {
    {HostCommand::info, u"info", u"PLUGIN",
     u"the plug-in's name, information text, file filter and settings text", nullptr, nullptr},
    {HostCommand::config, u"config", u"PLUGIN",
     u"opens the plug-in's settings dialog (settings last while the host runs; needs a display)",
     nullptr, nullptr},
    {HostCommand::exportJob, u"export", u"PLUGIN SAVE_PATH",
     u"one export job, as the editor runs it; the plug-in writes one PNG file per frame, of the "
     u"demo clip or of raw HF64 frames",
     nullptr, nullptr},
    {HostCommand::clip, u"clip", u"", u"writes the demo clip's frames as a raw HF64 file", nullptr,
     CheckClip},
    {HostCommand::bench, u"bench", u"PLUGIN",
     u"exports the demo clip with its frames preloaded, once on one core and once on all, and "
     u"prints the frames per second of each, the speed-up, the processor and the Windows "
     u"version; then times GDI+'s own PNG saves on one thread, on one for each core and in as "
     u"many processes, and says whether GDI+ saves side by side there",
     SetBenchDefaults, CheckBench},
    {HostCommand::check, u"check", u"PLUGIN FOLDER",
     u"runs in FOLDER what only Windows can answer (frames held open or read-only, a killed "
     u"export, load cycles, a long save path) and says of each whether it holds, or why it "
     u"could not try; exit status 1 when one that applies does not, 5 when none could be tried",
     nullptr, nullptr},
};

}  // namespace

std::span<const HostCommandSpec> HostCommands() { return kCommands; }
