// The thin binding of the frame writer to GDI+ and Windows global memory;
// every decision lives in the portable writer.
#include "encode/GdiplusFrameWriter.h"

#include <windows.h>
// gdiplus.h and ntsecapi.h need what windows.h declares.
#include <gdiplus.h>
#include <ntsecapi.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "encode/FileRenameRecord.h"
#include "encode/FileStream.h"
#include "naming/PathForm.h"
#include "naming/WindowsFullPath.h"

namespace {

// The portable mirrors must read GDI+'s own records and values.
static_assert(sizeof(ImageCodecRecord) == sizeof(Gdiplus::ImageCodecInfo));
static_assert(offsetof(ImageCodecRecord, clsid) == offsetof(Gdiplus::ImageCodecInfo, Clsid));
static_assert(offsetof(ImageCodecRecord, mimeType) == offsetof(Gdiplus::ImageCodecInfo, MimeType));
static_assert(sizeof(EncoderClsid) == sizeof(CLSID));
static_assert(sizeof(char16_t) == sizeof(WCHAR));
static_assert(kPixelFormat32bppArgb == PixelFormat32bppARGB);
static_assert(kGdiplusOk == Gdiplus::Ok);
static_assert(sizeof(std::uintptr_t) == sizeof(ULONG_PTR));

Gdiplus::Bitmap* AsBitmap(void* bitmap) { return static_cast<Gdiplus::Bitmap*>(bitmap); }

// A path as the file functions take it: from MAX_PATH characters on, its
// full path in the "\\?\" form, which has no such limit. A frame's temporary
// file may need it where the frame's own, shorter-named path did not, so
// every file operation goes through here.
std::wstring FilePath(const char16_t* path) {
  const std::u16string formed = PathForFileCalls(path, WindowsFullPath);
  return std::wstring(formed.begin(), formed.end());
}

bool StartGdiplus(std::uintptr_t* token) {
  // Version 1, no debug callback, GDI+'s background thread, external codecs.
  const Gdiplus::GdiplusStartupInput input;
  ULONG_PTR startedToken = 0;
  if (Gdiplus::GdiplusStartup(&startedToken, &input, nullptr) != Gdiplus::Ok) return false;
  *token = startedToken;
  return true;
}

void ShutdownGdiplus(std::uintptr_t token) { Gdiplus::GdiplusShutdown(token); }

void* AllocateFrameBuffer(std::size_t byteCount) {
  // GMEM_ZEROINIT alone: fixed memory, so the handle is the address.
  return GlobalAlloc(GMEM_ZEROINIT, byteCount);
}

void FreeFrameBuffer(void* buffer) { GlobalFree(static_cast<HGLOBAL>(buffer)); }

void* CreateBitmap(int width, int height, int stride, std::int32_t pixelFormat, void* scan0) {
  // The headers' operator new is not declared non-throwing, so `new
  // Gdiplus::Bitmap` would run the constructor on a null GdipAlloc result.
  // The object is therefore allocated first and built in place; deleting it
  // still returns the memory through GdiplusBase's operator delete (GdipFree).
  void* memory = Gdiplus::DllExports::GdipAlloc(sizeof(Gdiplus::Bitmap));
  if (memory == nullptr) return nullptr;
  return ::new (memory)
      Gdiplus::Bitmap(width, height, stride, pixelFormat, static_cast<BYTE*>(scan0));
}

std::int32_t TakeBitmapStatus(void* bitmap) { return AsBitmap(bitmap)->GetLastStatus(); }

void DeleteBitmap(void* bitmap) { delete AsBitmap(bitmap); }

void GetEncoderListSize(std::uint32_t* count, std::uint32_t* byteSize) {
  UINT encoderCount = *count;
  UINT listSize = *byteSize;
  Gdiplus::DllExports::GdipGetImageEncodersSize(&encoderCount, &listSize);
  *count = encoderCount;
  *byteSize = listSize;
}

void* AllocateEncoderList(std::size_t byteSize) { return std::malloc(byteSize); }

void FreeEncoderList(void* block) { std::free(block); }

std::int32_t GetEncoderList(std::uint32_t count, std::uint32_t byteSize, void* block) {
  return Gdiplus::DllExports::GdipGetImageEncoders(count, byteSize,
                                                   static_cast<Gdiplus::ImageCodecInfo*>(block));
}

// The file is marked for deletion while it is written and unmarked only
// to be renamed, so that the system deletes it when its one handle is
// closed, also when the process is killed.
bool MarkForDeletion(SetFileInformationCall setInformation, HANDLE file, bool deleteOnClose) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = deleteOnClose ? TRUE : FALSE;
  return setInformation(file, FileDispositionInfo, &disposition, sizeof(disposition)) != FALSE;
}

bool MarkForDeletion(HANDLE file, bool deleteOnClose) {
  return MarkForDeletion(SetFileInformationByHandle, file, deleteOnClose);
}

NewFileResult CreateTemporaryFile(const char16_t* path, void** file, std::uint32_t* systemError) {
  // No sharing: no other program can open it while it is ours, and the
  // rights to rename and delete it go with the one handle.
  const std::wstring name = FilePath(path);
  const HANDLE created = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                                     nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (created == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
      return NewFileResult::nameTaken;
    *systemError = error;
    return NewFileResult::failed;
  }
  if (!MarkForDeletion(created, true)) {
    *systemError = GetLastError();
    // Nobody else can have opened it: it goes by its name.
    CloseHandle(created);
    DeleteFileW(name.c_str());
    return NewFileResult::failed;
  }
  *file = created;
  return NewFileResult::created;
}

std::int32_t SaveBitmapToFile(void* bitmap, void* file, const EncoderClsid* encoder,
                              std::uint32_t* systemError) {
  DWORD writeError = 0;
  IStream* const stream = CreateFileStream(static_cast<HANDLE>(file), &writeError);
  if (stream == nullptr) {
    *systemError = ERROR_NOT_ENOUGH_MEMORY;
    return Gdiplus::OutOfMemory;
  }
  const Gdiplus::Status status =
      AsBitmap(bitmap)->Save(stream, reinterpret_cast<const CLSID*>(encoder), nullptr);
  stream->Release();
  // GDI+ turns the stream's failure into a status of its own; the system's
  // code is the one the stream kept.
  if (status != Gdiplus::Ok) {
    *systemError = writeError;
    return status;
  }
  // On the disk before it is renamed over an earlier file: after a power
  // cut the name then holds the old file or the whole new one, never an
  // empty one. Each worker waits for its own file, beside the others.
  if (FlushFileBuffers(static_cast<HANDLE>(file))) return Gdiplus::Ok;
  *systemError = GetLastError();
  return Gdiplus::Win32Error;
}

LastingObstacle LastingObstacleAt(const char16_t* path) {
  const DWORD attributes = GetFileAttributesW(FilePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastingObstacle::none;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return LastingObstacle::folder;
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return LastingObstacle::readOnlyFile;
  return LastingObstacle::none;
}

RenameResult RenameFileOver(void* file, const char16_t* path, bool posixSemantics,
                            std::uint32_t* systemError) {
  return RenameFileOverThrough(SetFileInformationByHandle, file, path, posixSemantics, systemError);
}

void CloseFile(void* file) { CloseHandle(static_cast<HANDLE>(file)); }

void Pause(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

bool DrawRandomNumber(std::uint32_t* number, std::uint32_t* systemError) {
  SetLastError(ERROR_SUCCESS);
  if (RtlGenRandom(number, sizeof *number) != FALSE) return true;
  *systemError = GetLastError();
  return false;
}

constexpr FrameWriterPlatform kGdiplusPlatform = {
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

const FrameWriterPlatform& GdiplusFrameWriterPlatform() { return kGdiplusPlatform; }

RenameResult RenameFileOverThrough(SetFileInformationCall setInformation, void* file,
                                   const char16_t* path, bool posixSemantics,
                                   std::uint32_t* systemError) {
  const HANDLE handle = static_cast<HANDLE>(file);
  if (!MarkForDeletion(setInformation, handle, false)) {
    *systemError = GetLastError();
    return RenameResult::failed;
  }
  const FileRenameRecord record = BuildFileRenameRecord(FilePath(path), posixSemantics);
  if (setInformation(handle, record.informationClass,
                     const_cast<unsigned char*>(record.bytes.data()),
                     static_cast<DWORD>(record.bytes.size()))) {
    return RenameResult::renamed;
  }
  const DWORD error = GetLastError();
  MarkForDeletion(setInformation, handle, true);
  *systemError = error;
  switch (error) {
    // Another program holds the old file, or (for the rename with POSIX
    // semantics) a network share that knows no such rename refuses it so.
    case ERROR_ACCESS_DENIED: return RenameResult::accessDenied;
    case ERROR_SHARING_VIOLATION: return RenameResult::sharingViolation;
    // Windows before 10 version 1607, FAT and exFAT drives and network
    // shares know no rename with POSIX semantics.
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED: return RenameResult::notSupported;
    default: return RenameResult::failed;
  }
}
