#include "tests/support/FakeFrameWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include "encode/TemporaryFramePath.h"
#include "naming/FileNameStart.h"
#include "tests/support/WatchedThreads.h"

FakeFrameWriter fakeWriter;

namespace {

struct FakeBitmap {
  std::int32_t lastStatus;
  int width;
  int height;
  const std::uint32_t* pixels;
};

using Lock = std::lock_guard<std::mutex>;

bool IsTemporaryName(std::u16string_view path) {
  const std::u16string_view name = path.substr(FileNameStartOf(path));
  return name.size() == kTemporaryNameLength && name.starts_with(kTemporaryNamePrefix) &&
         name.ends_with(kTemporaryNameSuffix);
}

// Paths in the call list, with the varying part of temporary names hidden.
std::string Shown(std::u16string_view path) {
  std::string shown = Narrow(path);
  if (IsTemporaryName(path)) {
    const std::size_t start = shown.size() - kTemporaryNameLength;
    shown.replace(start, kTemporaryNameLength, "~Pevrosa-*.tmp");
  }
  return shown;
}

void Record(std::string call) { fakeWriter.calls.push_back(std::move(call)); }

void Violation(std::string what) { fakeWriter.violations.push_back(std::move(what)); }

std::uint64_t BytesOnDisk() {
  std::uint64_t bytes = 0;
  for (const auto& [path, file] : fakeWriter.files) bytes += file.pixels.size() * 4;
  return bytes;
}

bool StartGdiplus(std::uintptr_t* token) {
  const Lock lock(fakeWriter.mutex);
  Record("GdiplusStartup");
  if (fakeWriter.faults.startupFails) return false;
  *token = kFakeGdiplusToken;
  ++fakeWriter.liveStartups;
  return true;
}

void ShutdownGdiplus(std::uintptr_t token) {
  const Lock lock(fakeWriter.mutex);
  Record("GdiplusShutdown");
  fakeWriter.shutdownToken = token;
  if (token != kFakeGdiplusToken) Violation("GDI+ shut down with a wrong token");
  if (fakeWriter.liveBitmaps != 0) Violation("GDI+ shut down under a live bitmap");
  --fakeWriter.liveStartups;
}

void* AllocateFrameBuffer(std::size_t byteCount) {
  const Lock lock(fakeWriter.mutex);
  Record("GlobalAlloc " + std::to_string(byteCount));
  fakeWriter.lastBufferBytes = byteCount;
  if (fakeWriter.faults.frameBufferFails || byteCount > fakeWriter.faults.largestFrameBufferBytes ||
      fakeWriter.liveBuffers >= fakeWriter.faults.buffersAllowed) {
    return nullptr;
  }
  // From the C heap, so that AddressSanitizer sees any leak, double free or
  // use after free; at least one byte, so an empty buffer has an address.
  void* const buffer = std::calloc(byteCount == 0 ? 1 : byteCount, 1);
  fakeWriter.lastBuffer = buffer;
  fakeWriter.peakBuffers = std::max(fakeWriter.peakBuffers, ++fakeWriter.liveBuffers);
  return buffer;
}

void FreeFrameBuffer(void* buffer) {
  const Lock lock(fakeWriter.mutex);
  Record("GlobalFree");
  if (buffer == fakeWriter.lastBuffer) {
    const auto* words = static_cast<const std::uint32_t*>(buffer);
    fakeWriter.bufferAtLastFree.assign(words, words + fakeWriter.lastBufferBytes / 4);
  }
  std::free(buffer);
  --fakeWriter.liveBuffers;
}

void* CreateBitmap(int width, int height, int stride, std::int32_t pixelFormat, void* scan0) {
  const Lock lock(fakeWriter.mutex);
  char text[96];
  std::snprintf(text, sizeof text, "CreateBitmap %dx%d stride %d format 0x%X", width, height,
                stride, static_cast<unsigned>(pixelFormat));
  Record(text);
  fakeWriter.lastBitmapScan0 = scan0;
  if (fakeWriter.liveStartups <= 0) Violation("bitmap made without GDI+");
  if (fakeWriter.faults.bitmapObjectFails) return nullptr;
  ++fakeWriter.liveBitmaps;
  // Like GDI+, an empty bitmap is refused.
  const bool empty = width <= 0 || height <= 0;
  return new FakeBitmap{empty ? 2 : fakeWriter.faults.bitmapStatus, width, height,
                        static_cast<const std::uint32_t*>(scan0)};
}

std::int32_t TakeBitmapStatus(void* bitmap) {
  const Lock lock(fakeWriter.mutex);
  Record("TakeBitmapStatus");
  auto* object = static_cast<FakeBitmap*>(bitmap);
  const std::int32_t status = object->lastStatus;
  object->lastStatus = kGdiplusOk;
  return status;
}

void DeleteBitmap(void* bitmap) {
  const Lock lock(fakeWriter.mutex);
  Record("DeleteBitmap");
  delete static_cast<FakeBitmap*>(bitmap);
  --fakeWriter.liveBitmaps;
}

void GetEncoderListSize(std::uint32_t* count, std::uint32_t* byteSize) {
  const Lock lock(fakeWriter.mutex);
  Record("GetEncoderListSize");
  if (*count != 0 || *byteSize != 0) Violation("encoder count and size not preset to 0");
  *count = static_cast<std::uint32_t>(fakeWriter.encoders.size());
  *byteSize = FakeEncoderListByteSize(fakeWriter.encoders);
}

void* AllocateEncoderList(std::size_t byteSize) {
  const Lock lock(fakeWriter.mutex);
  Record("AllocateEncoderList " + std::to_string(byteSize));
  if (fakeWriter.faults.encoderListAllocationFails) return nullptr;
  // Garbage, as heap memory may hold: walking an unfilled block would
  // follow wild text pointers.
  void* const block = std::malloc(byteSize);
  std::memset(block, 0xA5, byteSize);
  ++fakeWriter.liveEncoderLists;
  return block;
}

void FreeEncoderList(void* block) {
  const Lock lock(fakeWriter.mutex);
  Record("FreeEncoderList");
  std::free(block);
  --fakeWriter.liveEncoderLists;
}

std::int32_t GetEncoderList(std::uint32_t count, std::uint32_t byteSize, void* block) {
  const Lock lock(fakeWriter.mutex);
  Record("GetImageEncoders");
  const std::vector<FakeEncoder>& encoders = fakeWriter.encoders;
  if (count != encoders.size() || byteSize != FakeEncoderListByteSize(encoders)) {
    Violation("encoder list asked for with another count or size than reported");
  }
  if (fakeWriter.faults.encoderListStatus != kGdiplusOk) {
    return fakeWriter.faults.encoderListStatus;
  }
  auto* records = static_cast<ImageCodecRecord*>(block);
  auto* text = reinterpret_cast<char16_t*>(records + encoders.size());
  for (std::size_t i = 0; i < encoders.size(); ++i) {
    records[i] = ImageCodecRecord{};
    records[i].clsid.data1 = encoders[i].id;
    records[i].mimeType = text;
    const std::size_t length = std::char_traits<char16_t>::length(encoders[i].mimeType) + 1;
    std::char_traits<char16_t>::copy(text, encoders[i].mimeType, length);
    text += length;
  }
  return kGdiplusOk;
}

std::chrono::microseconds SaveTime(int frameNumber) {
  const FakeWriterFaults& faults = fakeWriter.faults;
  if (!faults.saveTimeVaries) return faults.saveTime;
  return faults.saveTime * ((static_cast<unsigned>(frameNumber) * 7u + 3u) % 4u);
}

// A temporary file held open by the writer.
struct FakeOpenFile {
  std::u16string path;
  bool markedForDeletion = true;
};

FakeOpenFile* AsOpenFile(void* file) { return static_cast<FakeOpenFile*>(file); }

// The encoder's own lock, held for the whole save while saves go one at a
// time; otherwise nothing.
std::unique_lock<std::mutex> EnterEncoder() {
  bool oneAtATime = false;
  {
    const Lock lock(fakeWriter.mutex);
    oneAtATime = fakeWriter.faults.savesOneAtATime;
  }
  return oneAtATime ? std::unique_lock(fakeWriter.encoderLock) : std::unique_lock<std::mutex>();
}

std::int32_t SaveBitmapToFile(void* bitmap, void* file, const EncoderClsid* encoder,
                              std::uint32_t* systemError) {
  const std::unique_lock<std::mutex> inEncoder = EnterEncoder();
  const auto* object = static_cast<const FakeBitmap*>(bitmap);
  std::chrono::microseconds saveTime{0};
  FakeFile saved;
  int frameNumber = -1;
  std::u16string path;
  {
    const Lock lock(fakeWriter.mutex);
    path = AsOpenFile(file)->path;
    Record("Save " + Shown(path));
    fakeWriter.lastSavedEncoderId = encoder->data1;
    if (fakeWriter.liveStartups <= 0) Violation("save without GDI+");
    // Nothing may be written straight under a frame's name.
    if (fakeWriter.newFiles.erase(path) == 0) {
      Violation("save into " + Shown(path) + ", which is not a new temporary file");
    }
    saved.width = object->width;
    saved.height = object->height;
    saved.pixels.assign(object->pixels,
                        object->pixels + static_cast<std::size_t>(object->width) * object->height);
    frameNumber = FrameNumberOfPixels(saved.pixels);
    saveTime = SaveTime(frameNumber);
    fakeWriter.peakSavesRunning = std::max(fakeWriter.peakSavesRunning, ++fakeWriter.savesRunning);
  }
  // The lock is not held while a save "runs", so saves overlap.
  WaitAtSaveGate(frameNumber);
  if (saveTime.count() > 0) std::this_thread::sleep_for(saveTime);

  const Lock lock(fakeWriter.mutex);
  --fakeWriter.savesRunning;
  FakeWriterFaults& faults = fakeWriter.faults;
  // GDI+ failing of itself, with no system call failing.
  if (faults.saveStatus != kGdiplusOk) {
    *systemError = 0;
    return faults.saveStatus;
  }
  if (faults.firstSaveFailsForFrames.erase(frameNumber) != 0) {
    *systemError = kFakeErrorDiskFull;
    return 7;  // Win32Error
  }
  if (faults.saveFailsForFrames.count(frameNumber) != 0) {
    *systemError = kFakeErrorIoDevice;
    return 7;
  }
  const std::uint64_t used = BytesOnDisk() - fakeWriter.files[path].pixels.size() * 4;
  const std::uint64_t room = faults.diskBytes > used ? (faults.diskBytes - used) / 4 : 0;
  const bool partly = faults.savePartlyThenFailsForFrames.count(frameNumber) != 0;
  if (partly || room < saved.pixels.size()) {
    saved.pixels.resize(partly ? std::min<std::size_t>(room, saved.pixels.size() / 2) : room);
    saved.complete = false;
    fakeWriter.files[path] = saved;
    *systemError = kFakeErrorDiskFull;
    return 7;
  }
  fakeWriter.files[path] = saved;
  return kGdiplusOk;
}

NewFileResult CreateTemporaryFile(const char16_t* path, void** file, std::uint32_t* systemError) {
  const Lock lock(fakeWriter.mutex);
  Record("CreateTemporaryFile " + Shown(path));
  fakeWriter.temporaryPathsTried.push_back(path);
  if (!IsTemporaryName(path)) Violation("new file " + Shown(path) + " is not a temporary name");
  if (fakeWriter.faults.createNewFileFails) {
    *systemError = kFakeErrorPathNotFound;
    return NewFileResult::failed;
  }
  if (fakeWriter.faults.namesTakenBeforeCreating > 0) {
    --fakeWriter.faults.namesTakenBeforeCreating;
    return NewFileResult::nameTaken;
  }
  if (fakeWriter.files.count(path) != 0) return NewFileResult::nameTaken;
  fakeWriter.files[path] = FakeFile{};
  fakeWriter.newFiles.insert(path);
  ++fakeWriter.openFiles;
  *file = new FakeOpenFile{path};
  return NewFileResult::created;
}

LastingObstacle LastingObstacleAt(const char16_t* path) {
  const Lock lock(fakeWriter.mutex);
  const auto found = fakeWriter.files.find(path);
  if (found == fakeWriter.files.end()) return LastingObstacle::none;
  if (found->second.isFolder) return LastingObstacle::folder;
  return found->second.readOnly ? LastingObstacle::readOnlyFile : LastingObstacle::none;
}

// As Windows answers: a folder or a read-only file at the name refuses the
// rename with access denied, as a file that another program holds does.
RenameResult RenameFileOver(void* file, const char16_t* path, bool posixSemantics,
                            std::uint32_t* systemError) {
  const Lock lock(fakeWriter.mutex);
  FakeOpenFile* const open = AsOpenFile(file);
  Record(std::string("Rename ") + (posixSemantics ? "POSIX " : "plain ") + Shown(open->path) +
         " -> " + Shown(path));
  FakeWriterFaults& faults = fakeWriter.faults;
  if (posixSemantics && faults.posixRenameUnsupported) {
    *systemError = kFakeErrorInvalidParameter;
    return RenameResult::notSupported;
  }
  if (posixSemantics && faults.posixRenameAccessDenied) {
    *systemError = kFakeErrorAccessDenied;
    return RenameResult::accessDenied;
  }
  FakeFiles& files = fakeWriter.files;
  const auto source = files.find(open->path);
  if (source == files.end()) {
    Violation("rename of " + Shown(open->path) + ", which does not exist");
    *systemError = kFakeErrorFileNotFound;
    return RenameResult::failed;
  }
  if (!source->second.complete) Violation("a partly written file put under " + Shown(path));
  // As when the folder went away under the export.
  if (faults.renameFailsOnto.count(path) != 0) {
    *systemError = kFakeErrorPathNotFound;
    return RenameResult::failed;
  }
  const auto refusals = faults.renameRefusalsOnto.find(path);
  if (refusals != faults.renameRefusalsOnto.end() && refusals->second > 0) {
    --refusals->second;
    *systemError = kFakeErrorAccessDenied;
    return RenameResult::accessDenied;
  }
  const auto target = files.find(path);
  if (target != files.end() && (target->second.isFolder || target->second.readOnly)) {
    *systemError = kFakeErrorAccessDenied;
    return RenameResult::accessDenied;
  }
  FakeFile moved = std::move(source->second);
  files.erase(source);
  files[path] = std::move(moved);
  open->path = path;
  open->markedForDeletion = false;
  return RenameResult::renamed;
}

void CloseFile(void* file) {
  const Lock lock(fakeWriter.mutex);
  FakeOpenFile* const open = AsOpenFile(file);
  Record("Close " + Shown(open->path));
  if (open->markedForDeletion) {
    fakeWriter.files.erase(open->path);
    fakeWriter.newFiles.erase(open->path);
  }
  --fakeWriter.openFiles;
  delete open;
}

void Pause(int milliseconds) {
  const Lock lock(fakeWriter.mutex);
  Record("Pause " + std::to_string(milliseconds));
  fakeWriter.pauses.push_back(milliseconds);
}

// RtlGenRandom gives no error code of its own.
bool DrawRandomNumber(std::uint32_t* number, std::uint32_t* systemError) {
  const Lock lock(fakeWriter.mutex);
  if (fakeWriter.faults.randomNumberFails) {
    *systemError = 0;
    return false;
  }
  if (!fakeWriter.randomNumbers.empty()) {
    *number = fakeWriter.randomNumbers.front();
    fakeWriter.randomNumbers.pop_front();
    return true;
  }
  // Distinct numbers that look unrelated.
  *number = ++fakeWriter.randomNumbersDrawn * 0x9E3779B1u;
  return true;
}

constexpr FrameWriterPlatform kFakePlatform = {
    .startGdiplus = StartGdiplus,
    .shutdownGdiplus = ShutdownGdiplus,
    .allocateFrameBuffer = AllocateFrameBuffer,
    .freeFrameBuffer = FreeFrameBuffer,
    .createBitmap = CreateBitmap,
    .takeBitmapStatus = TakeBitmapStatus,
    .deleteBitmap = DeleteBitmap,
    .getEncoderListSize = GetEncoderListSize,
    .allocateEncoderList = AllocateEncoderList,
    .freeEncoderList = FreeEncoderList,
    .getEncoderList = GetEncoderList,
    .createTemporaryFile = CreateTemporaryFile,
    .saveBitmapToFile = SaveBitmapToFile,
    .lastingObstacleAt = LastingObstacleAt,
    .renameFileOver = RenameFileOver,
    .closeFile = CloseFile,
    .pause = Pause,
    .drawRandomNumber = DrawRandomNumber,
};

}  // namespace

std::uint32_t FakeEncoderListByteSize(const std::vector<FakeEncoder>& encoders) {
  std::size_t size = encoders.size() * sizeof(ImageCodecRecord);
  for (const FakeEncoder& encoder : encoders) {
    size += (std::char_traits<char16_t>::length(encoder.mimeType) + 1) * sizeof(char16_t);
  }
  return static_cast<std::uint32_t>(size);
}

const std::vector<FakeEncoder>& UsualFakeEncoders() {
  static const std::vector<FakeEncoder> encoders = {{u"image/bmp", 1},
                                                    {u"image/jpeg", 2},
                                                    {u"image/gif", 3},
                                                    {u"image/png", 4},
                                                    {u"image/tiff", 5}};
  return encoders;
}

void ResetFakeFrameWriter() {
  const Lock lock(fakeWriter.mutex);
  static_cast<FakeFrameWriterState&>(fakeWriter) = FakeFrameWriterState{};
}

const FrameWriterPlatform& FakeFrameWriterPlatform() { return kFakePlatform; }

int FrameNumberOfPixels(const std::vector<std::uint32_t>& pixels) {
  if (pixels.empty()) return -1;
  return static_cast<int>((pixels[0] >> 16 & 0xFF) | (pixels[0] & 0xFF00));
}

std::string DescribeFakeFiles(const FakeFiles& files, const char* indent) {
  std::string text;
  for (const auto& [path, file] : files) {
    text += indent + Narrow(path) + (file.isFolder ? " (folder)" : "") +
            (file.complete ? "" : " (partial)") + " frame " +
            std::to_string(FrameNumberOfPixels(file.pixels)) + "\n";
  }
  return text;
}

std::vector<std::u16string> TemporaryFilesLeft(const FakeFiles& files) {
  std::vector<std::u16string> left;
  for (const auto& [path, file] : files) {
    if (IsTemporaryName(path)) left.push_back(path);
  }
  return left;
}

std::string FakeWriterLeftovers() {
  const Lock lock(fakeWriter.mutex);
  std::string wrong;
  for (const std::string& violation : fakeWriter.violations) wrong += violation + "; ";
  if (fakeWriter.liveStartups != 0) wrong += "GDI+ left started; ";
  if (fakeWriter.liveBuffers != 0) wrong += "a frame buffer left allocated; ";
  if (fakeWriter.liveBitmaps != 0) wrong += "a bitmap left undeleted; ";
  if (fakeWriter.liveEncoderLists != 0) wrong += "an encoder list left allocated; ";
  if (fakeWriter.openFiles != 0) wrong += "a temporary file left open; ";
  for (const std::u16string& path : TemporaryFilesLeft(fakeWriter.files)) {
    wrong += "temporary file " + Narrow(path) + " left behind; ";
  }
  return wrong;
}

std::string Narrow(std::u16string_view text) {
  std::string narrow;
  for (const char16_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
  return narrow;
}

int CallsStartingWith(const std::string& start) {
  const Lock lock(fakeWriter.mutex);
  return static_cast<int>(
      std::count_if(fakeWriter.calls.begin(), fakeWriter.calls.end(),
                    [&start](const std::string& call) { return call.starts_with(start); }));
}
