#include "host/windows/FramePathProbe.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "host/core/MessageText.h"
#include "host/core/PngImageSize.h"
#include "host/windows/Win32.h"
#include "naming/FileNameStart.h"
#include "naming/PathForm.h"
#include "naming/WindowsFullPath.h"

namespace {

// From MAX_PATH characters on, the file functions take a path only in its
// long form, as the plug-in's writer gives it to them.
std::u16string FileFunctionPath(const std::u16string& path) {
  return PathForFileCalls(path.c_str(), WindowsFullPath);
}

std::u16string FolderForCalls(const std::u16string& folder) {
  return FileFunctionPath(folder.empty() ? u".\\" : folder);
}

bool IsFolder(const std::u16string& folder) {
  const DWORD attributes = GetFileAttributesW(AsWide(FolderForCalls(folder)));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::uint64_t> FreeBytes(const std::u16string& folder) {
  ULARGE_INTEGER freeToCaller{};
  if (!GetDiskFreeSpaceExW(AsWide(FolderForCalls(folder)), &freeToCaller, nullptr, nullptr))
    return std::nullopt;
  return freeToCaller.QuadPart;
}

// The plug-in renames its frame over the file: a program that holds it open
// without sharing its deletion stands in the way. Opening it for deletion,
// sharing everything, asks exactly that and deletes nothing.
bool IsHeldOpen(const std::u16string& path) {
  const HANDLE file = CreateFileW(AsWide(FileFunctionPath(path)), DELETE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

std::uint64_t FileSize(const std::u16string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(AsWide(FileFunctionPath(path)), GetFileExInfoStandard, &data)) return 0;
  return static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

}  // namespace

std::optional<std::uint64_t> FolderClockNow(const std::u16string& folder) {
  // A name of this process's own, which no frame of a save path's pattern
  // has, hidden from the user's view of the folder for its moment there.
  const std::u16string path =
      folder + u"~pevrosa-host-" + DecimalText(GetCurrentProcessId()) + u".marker";
  const HANDLE file =
      CreateFileW(AsWide(FileFunctionPath(path)), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS,
                  FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  // Made just now: its file system set its last write time from its clock.
  FILETIME lastWrite{};
  const bool timed = GetFileTime(file, nullptr, nullptr, &lastWrite);
  CloseHandle(file);
  if (!timed) return std::nullopt;
  return static_cast<std::uint64_t>(lastWrite.dwHighDateTime) << 32 | lastWrite.dwLowDateTime;
}

bool IsPngOfSize(const std::u16string& path, int width, int height) {
  const HANDLE file = CreateFileW(AsWide(FileFunctionPath(path)), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  unsigned char header[kPngHeaderBytes];
  DWORD read = 0;
  const bool ok = ReadFile(file, header, sizeof header, &read, nullptr);
  CloseHandle(file);
  const std::optional<PngImageSize> size =
      ok ? PngImageSizeOf(std::span<const unsigned char>(header, read)) : std::nullopt;
  return size && *size == PngImageSize{static_cast<std::uint32_t>(width),
                                       static_cast<std::uint32_t>(height)};
}

FrameFailure DiagnoseFailedExportOnDisk(FailedExportFacts facts, int width, int height,
                                        const std::vector<std::u16string>& writtenNames) {
  const std::u16string folder = facts.savePath.substr(0, SavePathFileNameStart(facts.savePath));
  facts.systemText = SystemErrorText(facts.systemError);
  const DiskQuestions questions = DiskQuestionsOf(CauseOfSystemError(facts.systemError));
  if (questions.folder) facts.folderIsThere = IsFolder(folder);
  if (questions.heldOpen && facts.firstFrameWithoutFile >= 0)
    facts.heldOpen =
        IsHeldOpen(FramePathOf(facts.savePath, facts.numberFormat, facts.firstFrameWithoutFile));
  if (questions.freeSpace) {
    facts.freeBytes = FreeBytes(folder);
    // Room for a frame: the largest this export wrote, or else what a frame
    // takes before compression, which a PNG of it does not exceed by much.
    for (const std::u16string& name : writtenNames)
      facts.frameBytes = std::max(facts.frameBytes, FileSize(folder + name));
    facts.frameBytesIsWritten = facts.frameBytes > 0;
    if (!facts.frameBytesIsWritten)
      facts.frameBytes = static_cast<std::uint64_t>(width) * height * 4;
  }
  return DiagnoseFailedExport(facts);
}
