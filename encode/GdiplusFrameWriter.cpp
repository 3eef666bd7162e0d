// The thin binding of the frame writer to GDI+ and Windows global memory;
// every decision lives in the portable writer.
#include "encode/GdiplusFrameWriter.h"

#include <windows.h>
// gdiplus.h needs what windows.h declares.
#include <gdiplus.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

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

const WCHAR* AsWide(const char16_t* text) { return reinterpret_cast<const WCHAR*>(text); }

// A path as the file functions take it. From MAX_PATH characters on, Win32
// refuses a plain path; the full path in its "\\?\" form has no such limit.
// A frame's temporary file may need it where the frame's own, shorter-named
// path did not, so every file operation goes through here.
std::wstring FilePath(const char16_t* path) {
  const std::wstring plain(AsWide(path));
  if (plain.size() < MAX_PATH || plain.starts_with(L"\\\\?\\")) return plain;
  const DWORD length = GetFullPathNameW(plain.c_str(), 0, nullptr, nullptr);
  if (length == 0) return plain;
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(plain.c_str(), length, full.data(), nullptr);
  if (written == 0 || written >= length) return plain;
  full.resize(written);
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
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

std::int32_t SaveBitmap(void* bitmap, const char16_t* path, const EncoderClsid* encoder) {
  return AsBitmap(bitmap)->Save(FilePath(path).c_str(), reinterpret_cast<const CLSID*>(encoder),
                                nullptr);
}

NewFileResult CreateNewFile(const char16_t* path) {
  // No sharing while it is open: for this moment the name is ours alone.
  const HANDLE file = CreateFileW(FilePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? NewFileResult::nameTaken
                                                                       : NewFileResult::failed;
  }
  CloseHandle(file);
  return NewFileResult::created;
}

bool MoveOverName(const char16_t* from, const char16_t* to) {
  return MoveFileExW(FilePath(from).c_str(), FilePath(to).c_str(), MOVEFILE_REPLACE_EXISTING) !=
         FALSE;
}

bool RemoveFile(const char16_t* path) { return DeleteFileW(FilePath(path).c_str()) != FALSE; }

std::uint32_t ProcessNumber() { return GetCurrentProcessId(); }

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
    .saveBitmap = SaveBitmap,
    .createNewFile = CreateNewFile,
    .replaceFile = MoveOverName,
    .deleteFile = RemoveFile,
    .processNumber = ProcessNumber,
};

}  // namespace

const FrameWriterPlatform& GdiplusFrameWriterPlatform() { return kGdiplusPlatform; }
