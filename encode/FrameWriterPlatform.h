// The platform operations that the PNG frame writer uses, as plain function
// pointers: the writer's steps run the same against GDI+, global memory and
// the file system in the Windows build and against a recording fake in the
// tests. Handles (the GDI+ token aside) are opaque pointers.
#pragma once

#include <cstddef>
#include <cstdint>

// A CLSID, laid out as Windows lays one out.
struct EncoderClsid {
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::uint8_t data4[8];
};

// One record of the GDI+ encoder list, laid out as the platform's
// ImageCodecInfo (the Windows binding checks the layout). The writer reads
// only mimeType and clsid.
struct ImageCodecRecord {
  EncoderClsid clsid;
  EncoderClsid formatId;
  const char16_t* codecName;
  const char16_t* dllName;
  const char16_t* formatDescription;
  const char16_t* filenameExtension;
  const char16_t* mimeType;
  std::uint32_t flags;
  std::uint32_t version;
  std::uint32_t signatureCount;
  std::uint32_t signatureSize;
  const std::uint8_t* signaturePattern;
  const std::uint8_t* signatureMask;
};

// GDI+'s PixelFormat32bppARGB: words 0xAARRGGBB, straight alpha.
inline constexpr std::int32_t kPixelFormat32bppArgb = 0x26200A;

// GDI+'s status for success; every other status is a failure.
inline constexpr std::int32_t kGdiplusOk = 0;

// How making a new temporary file ended.
enum class NewFileResult {
  created,
  nameTaken,  // something, a file or a folder, is already there
  failed,     // no file could be made there: no folder, no space, no right
};

// What keeps a frame's file from its name for as long as it stays there.
enum class LastingObstacle {
  none,
  folder,
  // Windows refuses to replace a read-only file and Wine would replace
  // it, so it is looked for rather than left to the rename.
  readOnlyFile,
};

// How renaming a temporary file over a frame's name ended.
enum class RenameResult {
  renamed,
  // Refused for now: another program (a viewer, a thumbnailer, a scanner)
  // has the old file open. Access denied is also how some network shares
  // refuse a rename with POSIX semantics that they do not know.
  accessDenied,
  sharingViolation,
  notSupported,  // this way of renaming is not known here; try the plain one
  failed,        // anything else, such as a missing folder
};

struct FrameWriterPlatform {
  // GdiplusStartup with version 1 and no output record. True when it
  // succeeded and left a token in *token; false leaves no usable token.
  bool (*startGdiplus)(std::uintptr_t* token);
  void (*shutdownGdiplus)(std::uintptr_t token);

  // GlobalAlloc(GMEM_ZEROINIT, byteCount): fixed zero-filled memory, or null.
  void* (*allocateFrameBuffer)(std::size_t byteCount);
  void (*freeFrameBuffer)(void* buffer);

  // A Gdiplus::Bitmap over scan0 in place (the GdipAlloc'd object); null
  // when no memory was had for the object. Whether the native bitmap was
  // made shows only through takeBitmapStatus.
  void* (*createBitmap)(int width, int height, int stride, std::int32_t pixelFormat, void* scan0);
  // Returns the bitmap's last status and resets it to success.
  std::int32_t (*takeBitmapStatus)(void* bitmap);
  // Deletes the bitmap through its virtual destructor: the native image is
  // disposed of, then the object's memory goes back to GDI+.
  void (*deleteBitmap)(void* bitmap);

  // GdipGetImageEncodersSize into count and byteSize, which the caller presets.
  void (*getEncoderListSize)(std::uint32_t* count, std::uint32_t* byteSize);
  // An ordinary heap block for the encoder list, or null.
  void* (*allocateEncoderList)(std::size_t byteSize);
  void (*freeEncoderList)(void* block);
  // GdipGetImageEncoders: fills the block with count records and their texts.
  std::int32_t (*getEncoderList)(std::uint32_t count, std::uint32_t byteSize, void* block);

  // A temporary file is held open by one handle from its creation to its
  // end, so that no other program can open, swap or hold it, and is marked
  // for deletion until it is put in place, so that the system deletes it
  // even when the process is killed.
  //
  // CreateFileW with CREATE_NEW, the rights to write, rename and delete, and
  // no sharing, then marked for deletion. *file is the open file when
  // created; on `failed`, *systemError is the failing call's error code.
  NewFileResult (*createTemporaryFile)(const char16_t* path, void** file,
                                       std::uint32_t* systemError);
  // GdipSaveImageToStream with the encoder and no encoder parameters, into
  // a stream over the open file (GDI+ never opens a name), then
  // FlushFileBuffers, so that the file is on the disk before it is renamed.
  // On a status other than kGdiplusOk, *systemError is the error code that a
  // write into the file or the flush gave, or 0 when no system call failed.
  std::int32_t (*saveBitmapToFile)(void* bitmap, void* file, const EncoderClsid* encoder,
                                   std::uint32_t* systemError);
  // What stands at `path` that a rename over it could not replace.
  LastingObstacle (*lastingObstacleAt)(const char16_t* path);
  // Clears the deletion mark and renames the open file over `path`,
  // replacing whatever file is there: with POSIX semantics (which replace
  // a file that others hold open, if they share delete) or the plain
  // replacing rename. On anything but `renamed` the mark is set again and
  // *systemError is the rename's error code.
  RenameResult (*renameFileOver)(void* file, const char16_t* path, bool posixSemantics,
                                 std::uint32_t* systemError);
  // CloseHandle: a file still marked for deletion goes with it.
  void (*closeFile)(void* file);
  // Sleep: the pause before a refused rename is tried again.
  void (*pause)(int milliseconds);
  // 32 bits from the system's random numbers (RtlGenRandom), drawn anew
  // for every temporary name, so that no other program can work out the
  // next one and make it first. False when none could be had, with the
  // call's error code in *systemError (0 when it gave none).
  bool (*drawRandomNumber)(std::uint32_t* number, std::uint32_t* systemError);
};
