// One export through the fake host and the fake frame writer, with
// everything the tests compare: the result, the host's calls and the
// files the fake file system holds afterwards.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "export/ExportOutcome.h"
#include "export/WorkerThreads.h"
#include "tests/support/FakeFrameWriter.h"

struct ExportScenario {
  int width = 3;
  int height = 2;
  int frameCount = 24;
  std::u16string savePath = u"D:\\seq\\shot.png";
  std::u16string numberFormat = u"_%05d";
  int divideRgbByAlpha = 1;
  FakeFiles filesBefore;          // what the folder holds before the export
  std::function<void()> arrange;  // sets the fake host's and the fake writer's faults
};

struct ExportRun {
  ExportOutcome outcome;
  bool result = false;  // the entry point's: the export did not fail
  bool threw = false;   // a HostCallbackException left the export
  std::vector<std::string> hostCalls;
  FakeFiles files;
  int framesFetched = 0;
  int peakSavesRunning = 0;
  int peakBuffers = 0;  // frame buffers live at once, at most
  std::vector<std::string> writerCalls;
  std::vector<int> pauses;  // before renames tried again, in milliseconds
  std::string leftovers;    // what the export failed to release, or rules it broke
};

// Runs the scenario through the export on a machine of `cores` cores (1:
// one frame at a time) with fresh fakes, the fake host's settings set from
// the scenario.
ExportRun RunExportOn(int cores, const ExportScenario& scenario,
                      const WorkerThreads& threads = PlatformWorkerThreads());

// Runs the scenario through the reference export, written the simple way.
ExportRun RunReferenceExport(const ExportScenario& scenario);

// The file that frame `number` of the scenario must leave.
FakeFile ExpectedFrameFile(const ExportScenario& scenario, int number);

// "D:\seq\shot_00007.png" for the default scenario's frame 7.
std::u16string DefaultFramePath(int number);
