#include "tests/support/ExportRun.h"

#include <cstdio>

#include "export/ExportFrameSequence.h"
#include "naming/BoundedText.h"
#include "tests/support/FakeHost.h"
#include "tests/support/ReferenceExport.h"
#include "tests/support/TestFrames.h"

namespace {

ExportRun RunScenario(const ExportScenario& scenario,
                      const std::function<ExportOutcome(const ExportJob&)>& runExport) {
  ResetFakeFrameWriter();
  fakeWriter.files = scenario.filesBefore;
  ResetFakeHost(scenario.width, scenario.height, scenario.frameCount);
  BoundedCopy(fakeHost.settings.numberFormat, kNumberFormatCapacity, scenario.numberFormat.c_str());
  fakeHost.settings.divideRgbByAlpha = scenario.divideRgbByAlpha;
  if (scenario.arrange) scenario.arrange();

  ExportRun run;
  try {
    run.outcome = runExport(MakeFakeHostJob(scenario.savePath.c_str()));
    run.result = run.outcome.end != ExportEnd::failed;
  } catch (const HostCallbackException&) {
    run.threw = true;
  }
  run.leftovers = FakeWriterLeftovers();
  run.hostCalls = fakeHost.calls;
  run.framesFetched = fakeHost.framesFetched;
  const std::lock_guard lock(fakeWriter.mutex);
  run.files = fakeWriter.files;
  run.peakSavesRunning = fakeWriter.peakSavesRunning;
  run.peakBuffers = fakeWriter.peakBuffers;
  run.writerCalls = fakeWriter.calls;
  run.pauses = fakeWriter.pauses;
  return run;
}

}  // namespace

ExportRun RunExportOn(int cores, const ExportScenario& scenario, const WorkerThreads& threads) {
  return RunScenario(scenario, [&](const ExportJob& job) {
    ExportMachine machine = MakeFakeMachine(cores);
    machine.threads = &threads;
    return ExportFrameSequence(job, machine);
  });
}

ExportRun RunReferenceExport(const ExportScenario& scenario) {
  return RunScenario(scenario, [](const ExportJob& job) {
    return ReferenceExport(job, FakeFrameWriterPlatform());
  });
}

FakeFile ExpectedFrameFile(const ExportScenario& scenario, int number) {
  FakeFile file;
  file.width = scenario.width;
  file.height = scenario.height;
  file.pixels =
      ExpectedArgb(number, scenario.width, scenario.height, scenario.divideRgbByAlpha != 0);
  return file;
}

std::u16string DefaultFramePath(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "shot_%05d.png", number);
  std::u16string path = u"D:\\seq\\";
  for (const char* c = name; *c != '\0'; ++c) path += static_cast<char16_t>(*c);
  return path;
}
