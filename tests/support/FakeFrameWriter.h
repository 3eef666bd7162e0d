// One fake of the frame writer's platform for every test that needs one:
// GDI+, global memory and a small file system in memory, safe to call from
// every encoding thread at once. It records each call, checks the rules the
// writer must keep (no bitmap without GDI+, no buffer freed under its
// bitmap, no save except into a new temporary file), answers as Windows
// does, and fails on request.
#pragma once

#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "encode/FrameWriterPlatform.h"

// A file of the fake file system. A saved file holds the bitmap's pixels.
struct FakeFile {
  bool isFolder = false;
  bool readOnly = false;  // a rename over it is refused, as Windows refuses it
  bool complete = true;   // false: a save wrote part of it, then failed
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  bool operator==(const FakeFile&) const = default;
};

using FakeFiles = std::map<std::u16string, FakeFile>;

struct FakeEncoder {
  const char16_t* mimeType;
  std::uint32_t id;  // stands for the CLSID, in its first field
};

// The error codes that Windows gives for what the fake is told to do
// wrong, as the writer's platform calls report them.
inline constexpr std::uint32_t kFakeErrorFileNotFound = 2;       // ERROR_FILE_NOT_FOUND
inline constexpr std::uint32_t kFakeErrorPathNotFound = 3;       // ERROR_PATH_NOT_FOUND
inline constexpr std::uint32_t kFakeErrorAccessDenied = 5;       // ERROR_ACCESS_DENIED
inline constexpr std::uint32_t kFakeErrorInvalidParameter = 87;  // ERROR_INVALID_PARAMETER
inline constexpr std::uint32_t kFakeErrorDiskFull = 112;         // ERROR_DISK_FULL
inline constexpr std::uint32_t kFakeErrorIoDevice = 1117;        // ERROR_IO_DEVICE

// What the fake is told to do wrong; everything succeeds by default. Frames
// are told apart by the number that MakeTestFrame puts in their first pixel.
struct FakeWriterFaults {
  // The fake's memory: a larger frame buffer is never had, as when memory
  // runs out, so tests never take gigabytes for a huge frame.
  std::size_t largestFrameBufferBytes = std::size_t{4} << 20;
  bool startupFails = false;
  bool frameBufferFails = false;
  int buffersAllowed = INT_MAX;  // live buffers at most; further allocations fail
  bool bitmapObjectFails = false;
  std::int32_t bitmapStatus = kGdiplusOk;
  bool encoderListAllocationFails = false;
  std::int32_t encoderListStatus = kGdiplusOk;
  std::int32_t saveStatus = kGdiplusOk;  // for every save, with no system error code
  // The saves of these fail with an I/O device error.
  std::set<int> saveFailsForFrames{};
  // Only the first save of these fails, as on a disk that other frames'
  // files fill for a moment: disk full.
  std::set<int> firstSaveFailsForFrames{};
  std::set<int> savePartlyThenFailsForFrames{};  // writes half the file, then: disk full
  bool createNewFileFails = false;               // path not found, as in a folder that is gone
  bool randomNumberFails = false;                // the system gives no random number
  int namesTakenBeforeCreating = 0;              // so many CREATE_NEW calls find a file there
  std::set<std::u16string> renameFailsOnto{};    // path not found, for good, onto these paths
  // So many renames onto a path are refused with access denied, as while
  // another program holds the file there open.
  std::map<std::u16string, int> renameRefusalsOnto{};
  bool posixRenameUnsupported = false;  // as on FAT, a network share or an older Windows
  // Renames with POSIX semantics are refused with access denied, as a
  // network share may refuse what it does not know.
  bool posixRenameAccessDenied = false;
  std::uint64_t diskBytes = UINT64_MAX;  // a save past this writes what fits and fails
  // Saves that take time: as long as an encoder's, for the benchmarks and
  // for a waiting thread that would spin to show it; varying, 0 to 3 save
  // times by frame, so that frames finish out of order by chance, only for
  // the fuzzer, which tries many orders. A test that needs an order holds
  // the saves at the gate instead (see WatchedThreads.h).
  std::chrono::microseconds saveTime{0};
  bool saveTimeVaries = false;
  // Only one save runs at a time, the others waiting for it, as in a GDI+
  // whose encoder takes a lock for the whole of each save.
  bool savesOneAtATime = false;
};

// The usual encoder list, with the PNG encoder neither first nor last.
const std::vector<FakeEncoder>& UsualFakeEncoders();

// Everything the fake knows, as one value, so that a reset leaves nothing
// of an earlier case behind, a field added later included.
struct FakeFrameWriterState {
  FakeWriterFaults faults;
  std::vector<FakeEncoder> encoders = UsualFakeEncoders();
  // The random numbers that the next temporary names are drawn from, first
  // first; once they are used up, numbers that differ from each other.
  std::deque<std::uint32_t> randomNumbers;
  std::uint32_t randomNumbersDrawn = 0;

  // What happened.
  std::vector<std::string> calls;       // temporary names read "~Pevrosa-*.tmp"
  std::vector<std::string> violations;  // rules the writer broke
  FakeFiles files;
  int liveStartups = 0;
  int liveBuffers = 0;
  int peakBuffers = 0;  // the most frame buffers live at once
  int liveBitmaps = 0;
  int liveEncoderLists = 0;
  int savesRunning = 0;  // inside the encoder: one at most while saves go one at a time
  int peakSavesRunning = 0;
  std::uintptr_t shutdownToken = 0;
  std::set<std::u16string> newFiles;  // made by createTemporaryFile and not yet saved over
  std::vector<std::u16string> temporaryPathsTried;  // every createTemporaryFile, in order
  int openFiles = 0;                                // temporary files made and not yet closed
  std::vector<int> pauses;  // milliseconds, in the order they were asked for
  std::vector<std::uint32_t> bufferAtLastFree;
  std::size_t lastBufferBytes = 0;
  void* lastBitmapScan0 = nullptr;
  void* lastBuffer = nullptr;
  std::uint32_t lastSavedEncoderId = 0;
};

struct FakeFrameWriter : FakeFrameWriterState {
  std::mutex mutex;  // guards the state
  // Held through each save while saves go one at a time; taken before `mutex`.
  std::mutex encoderLock;
};

// The one instance: the platform's functions take no context.
extern FakeFrameWriter fakeWriter;

// Back to no faults, the usual encoder list, no files and no calls.
void ResetFakeFrameWriter();

const FrameWriterPlatform& FakeFrameWriterPlatform();

inline constexpr std::uintptr_t kFakeGdiplusToken = 0x5EED;

// The byte size GDI+ reports for the list: the records, then their texts.
std::uint32_t FakeEncoderListByteSize(const std::vector<FakeEncoder>& encoders);

// The frame number that MakeTestFrame put into a converted frame's first
// pixel; -1 for a frame with no pixels.
int FrameNumberOfPixels(const std::vector<std::uint32_t>& pixels);

// A line a file: its path, whether it is a folder or partial, and its frame
// number; for the message of a failed check.
std::string DescribeFakeFiles(const FakeFiles& files, const char* indent = "");

// Every file whose name is one of ours, left behind.
std::vector<std::u16string> TemporaryFilesLeft(const FakeFiles& files);

// Everything acquired has been released and no rule was broken; empty when
// all is well, otherwise what is wrong.
std::string FakeWriterLeftovers();

// How many of the fake's recorded calls start with `start`.
int CallsStartingWith(const std::string& start);

std::string Narrow(std::u16string_view text);
