// Whole exports with arbitrary jobs against the fake host and the fake
// frame writer: sizes (also 0, negative and huge), frame counts, save paths,
// number formats, null frames, aborts, files in the way and writer faults at
// arbitrary frames. The export, on any number of cores, must end exactly as
// the reference export (written the simple way) does: the same outcome (the
// failed frame, its reason and system error code) and the same files, nothing left over, and the
// same host calls when the export succeeds; when a frame fails, a parallel export may learn of it a
// few frames late, so its calls must continue the reference's in frame
// order.
//
// Input: a dozen bytes of parameters, then a piece of save path as UTF-16LE.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "naming/BoundedText.h"
#include "settings/ExportSettings.h"
#include "tests/support/ExportRun.h"
#include "tests/support/FakeFrameWriter.h"
#include "tests/support/FakeHost.h"
#include "tests/support/FuzzInput.h"

namespace {

// The two runs, for the message of a failed check.
const ExportRun* referenceRun = nullptr;
const ExportRun* exportRun = nullptr;

void Describe(const char* name, const ExportRun* run) {
  if (run == nullptr) return;
  // No string is built here: under ThreadSanitizer only this file counts
  // coverage, and a string function instantiated here would be the one the
  // export's threads call too.
  const ExportOutcome& outcome = run->outcome;
  std::fprintf(stderr, "%s: end %d, failed frame %d, reason %zu, last error %u\n", name,
               static_cast<int>(outcome.end), outcome.failedFrame.value_or(-1),
               outcome.failure.reason.index(), SystemErrorOfExport(outcome));
  std::fprintf(stderr, "  %zu host calls, %d frames fetched%s%s\n", run->hostCalls.size(),
               run->framesFetched,
               run->leftovers.empty() ? "" : ", left over: ", run->leftovers.c_str());
  std::fputs(DescribeFakeFiles(run->files, "  ").c_str(), stderr);
  if (std::getenv("EXPORT_FUZZER_CALLS") != nullptr) {
    for (const std::string& call : run->writerCalls) std::fprintf(stderr, "    %s\n", call.c_str());
  }
}

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "export fuzzer: %s\n", what);
    Describe("the reference export", referenceRun);
    Describe("the export", exportRun);
    std::abort();
  }
}

int SizeOf(std::uint8_t selector) {
  switch (selector % 16) {
    case 12: return 0;
    case 13: return -3;
    case 14: return 536870912;  // too many bytes for one buffer
    case 15: return selector >= 128 ? 70000 : -2147483647 - 1;
    default: return 1 + selector % 12;
  }
}

// The last five are refused: frames outside the folder, a stream,
// characters that no name may hold.
const char16_t* const kFormats[] = {
    u"_%05d",    u"%d",      u"",      u"frame", u"-%03d",
    u"%.0d",     u"\\%d",    u"%x",    u".%d",   u"%s",
    u"%0300d",   u"_%05d%d", u"%%%d",  u"/%02d", u"%d\\..\\..\\out",
    u"\\..\\%d", u"_%05d:x", u"a*b%d", u"a|%d",
};

const char16_t* const kSavePaths[] = {
    u"D:\\seq\\shot.png",
    u"D:\\seq\\nul.v2.png",
    u"D:\\seq\\AUX.final.png",
    u"D:\\seq\\Lpt9 .x.png",
    u"shot",
    u"",
    u"D:/seq/prn.png",
    u"D:\\my.seq\\shot",
    u"D:\\seq\\.png",
};

enum FaultKind : std::uint8_t {
  kSaveFails,
  kSavePartlyThenFails,
  kMoveFails,
  kFolderInTheWay,
  kReadOnlyFileInTheWay,
  kEarlierFile,
  kNoTemporaryFile,
  kNamesTaken,
  kDiskFills,
  kFaultKinds
};

std::u16string PathOfFrame(const std::u16string& savePath, const std::u16string& format,
                           int index) {
  // Only for placing files in the way: a plain model of the naming rule
  // good enough for the formats above; a wrong guess only puts a file
  // where no frame goes.
  const std::size_t fileStart =
      savePath.rfind(u'\\') == std::u16string::npos ? 0 : savePath.rfind(u'\\') + 1;
  std::size_t dot = savePath.rfind(u'.');
  if (dot == std::u16string::npos || dot < fileStart) dot = savePath.size();
  std::string number;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%05d", index);
  std::u16string text;
  if (format == u"_%05d") {
    text = u"_";
    for (const char* c = buffer; *c != '\0'; ++c) text += static_cast<char16_t>(*c);
  } else if (format == u"frame" || format.empty()) {
    text = format;
  }
  return savePath.substr(0, dot) + text + savePath.substr(dot);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ExportScenario scenario;
  scenario.width = SizeOf(TakeByte(&data, &size));
  scenario.height = SizeOf(TakeByte(&data, &size));
  const std::uint8_t countByte = TakeByte(&data, &size);
  scenario.frameCount = countByte >= 250 ? -(countByte - 249) : countByte % 33;
  const int cores = 2 + TakeByte(&data, &size) % 15;
  const std::uint8_t abortByte = TakeByte(&data, &size);
  const int abortAt = abortByte < 64 ? abortByte : -1;
  const std::uint32_t nullFrames = static_cast<std::uint32_t>(TakeInt(&data, &size));
  const std::uint8_t settingsByte = TakeByte(&data, &size);
  scenario.divideRgbByAlpha = settingsByte & 1;
  scenario.numberFormat = kFormats[(settingsByte >> 1) % std::size(kFormats)];
  const std::uint8_t pathByte = TakeByte(&data, &size);
  const bool slowSaves = (pathByte & 0x80) != 0;
  struct Fault {
    FaultKind kind;
    int frame;
  };
  std::vector<Fault> faults;
  for (std::uint8_t faultCount = TakeByte(&data, &size) % 4; faultCount > 0; --faultCount) {
    const std::uint8_t byte = TakeByte(&data, &size);
    faults.push_back({static_cast<FaultKind>(byte % kFaultKinds), byte / kFaultKinds % 33});
  }
  const FuzzText pathText = TakeText(data, size);
  const std::size_t pathChoice = pathByte & 0x7F;
  scenario.savePath = pathChoice < std::size(kSavePaths)
                          ? std::u16string(kSavePaths[pathChoice])
                          : u"D:\\seq\\" + std::u16string(pathText.View());

  std::vector<int> saveFails, partlyFails;
  std::vector<std::u16string> moveFails;
  bool noTemporaryFile = false;
  int namesTaken = 0;
  int diskRoomInFrames = -1;
  for (const Fault& fault : faults) {
    const std::u16string path = PathOfFrame(scenario.savePath, scenario.numberFormat, fault.frame);
    FakeFile file;
    file.width = 1;
    file.height = 1;
    file.pixels = {0xDEADBEEFu + static_cast<std::uint32_t>(fault.frame)};
    switch (fault.kind) {
      case kSaveFails: saveFails.push_back(fault.frame); break;
      case kSavePartlyThenFails: partlyFails.push_back(fault.frame); break;
      case kMoveFails: moveFails.push_back(path); break;
      case kFolderInTheWay:
        file.isFolder = true;
        scenario.filesBefore[path] = file;
        break;
      case kReadOnlyFileInTheWay:
        file.readOnly = true;
        scenario.filesBefore[path] = file;
        break;
      case kEarlierFile: scenario.filesBefore[path] = file; break;
      case kNoTemporaryFile: noTemporaryFile = true; break;
      // Fewer than the writer tries: more would fail whichever frame met them.
      case kNamesTaken: namesTaken = std::min(namesTaken + fault.frame, 40); break;
      case kDiskFills: diskRoomInFrames = fault.frame; break;
      case kFaultKinds: break;
    }
  }
  scenario.arrange = [&] {
    // Frames of up to 16384 pixels: larger ones only take time, since they
    // go the same way through the export.
    fakeWriter.faults.largestFrameBufferBytes = 65536;
    fakeHost.largestFrameBytes = 131072;
    fakeHost.abortAtFrame = abortAt;
    for (int i = 0; i < 32; ++i) {
      if (nullFrames >> i & 1 && (nullFrames & 0xF0000000u) == 0xF0000000u)
        fakeHost.nullFrames.insert(i);
    }
    FakeWriterFaults& writerFaults = fakeWriter.faults;
    writerFaults.saveFailsForFrames.insert(saveFails.begin(), saveFails.end());
    writerFaults.savePartlyThenFailsForFrames.insert(partlyFails.begin(), partlyFails.end());
    writerFaults.renameFailsOnto.insert(moveFails.begin(), moveFails.end());
    writerFaults.createNewFileFails = noTemporaryFile;
    writerFaults.namesTakenBeforeCreating = namesTaken;
    if (diskRoomInFrames >= 0) {
      // Room for what is there and so many frames more, and a bit.
      std::uint64_t used = 0;
      for (const auto& [path, file] : fakeWriter.files) used += file.pixels.size() * 4;
      const std::int64_t pixels = std::int64_t{scenario.width} * scenario.height;
      writerFaults.diskBytes = used +
                               static_cast<std::uint64_t>(std::max<std::int64_t>(pixels, 1)) * 4 *
                                   static_cast<std::uint64_t>(diskRoomInFrames) +
                               8;
    }
    if (slowSaves) {
      writerFaults.saveTime = std::chrono::microseconds(40);
      writerFaults.saveTimeVaries = true;
    }
  };

  const ExportRun reference = RunReferenceExport(scenario);
  referenceRun = &reference;
  Check(reference.leftovers.empty(), "the reference export left something behind");
  // One frame at a time (no workers), then in parallel.
  for (const int coresOfRun : {1, cores}) {
    const ExportRun run = RunExportOn(coresOfRun, scenario);
    exportRun = &run;
    Check(run.leftovers.empty(), "the export left something behind");
    Check(run.outcome == reference.outcome, "the outcomes differ");
    Check(run.files == reference.files, "the files differ");
    const auto& first = reference.hostCalls;
    const auto& second = run.hostCalls;
    if (reference.result || coresOfRun == 1) {
      Check(first == second, "the host's calls differ");
    } else {
      Check(first.size() <= second.size() && std::equal(first.begin(), first.end(), second.begin()),
            "the export's calls do not continue the reference's");
    }
    // A file is never left under a frame's name unless whole.
    for (const auto& [path, file] : run.files) Check(file.complete, "a partial file is left");
  }
  referenceRun = exportRun = nullptr;
  return 0;
}
