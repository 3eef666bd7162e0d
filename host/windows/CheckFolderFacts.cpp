/*
 * Finds out how a folder's volume behaves: its root, drive type and file system, whether a POSIX
 * rename can replace a file there, and how long flushes take. The rename and flush tests work on
 * real scratch files made in the folder itself, whose path must end in a backslash because file
 * names are appended directly. Both change the file through its open handle, which is why
 * CreateScratchFile asks for the DELETE right. A failed rename is reported with its error and the
 * result of a plain rename, while a failed flush run gives no figures.
 */
#include "host/windows/CheckFolderFacts.h"

#include <windows.h>

#include <cstddef>
#include <cstring>

#include "host/core/MessageText.h"
#include "host/windows/CheckFiles.h"
#include "host/windows/Win32.h"
#include "naming/PathForm.h"

namespace {

// The class after the five that end at 20, which mingw-w64's headers leave
// out, as the writer names it.
static_assert(FileIdExtdDirectoryRestartInfo == 20);
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

std::u16string DriveTypeText(UINT type) {
  switch (type) {
    case DRIVE_FIXED: return u"fixed";
    case DRIVE_REMOVABLE: return u"removable";
    case DRIVE_REMOTE: return u"network";
    case DRIVE_CDROM: return u"CD-ROM";
    case DRIVE_RAMDISK: return u"RAM disk";
    // Also covers a root that does not exist and a type the system cannot determine.
    default: return u"unknown";
  }
}

// A file of check's own: made new, shared with nobody, with the right to
// rename and delete it.
HANDLE CreateScratchFile(const std::u16string& path) {
  // CREATE_NEW makes this fail when the name is already taken, so a file already there is not
  // overwritten.
  return CreateFileW(AsWide(LongFormOf(path)), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                     CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The file disappears when its last handle closes; the handle needs the DELETE right.
bool MarkForDeletion(HANDLE file) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) !=
         FALSE;
}

double SecondsBetween(LARGE_INTEGER begin, LARGE_INTEGER end) {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  // The ticks are subtracted as whole numbers before the conversion, which keeps short spans
  // exact. At 10,000,000 ticks a second, 25,000 ticks are 0.0025 seconds.
  return static_cast<double>(end.QuadPart - begin.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

}  // namespace

FolderVolume QueryFolderVolume(const std::u16string& folder) {
  FolderVolume volume;
  wchar_t root[MAX_PATH + 1] = {};
  if (GetVolumePathNameW(AsWide(folder), root, MAX_PATH + 1)) volume.root = FromWide(root);
  const UINT type = GetDriveTypeW(volume.root.empty() ? nullptr : AsWide(volume.root));
  volume.driveType = DriveTypeText(type);
  const bool share = folder.starts_with(u"\\\\") && !folder.starts_with(u"\\\\?\\") &&
                     !folder.starts_with(u"\\\\.\\");
  volume.network = type == DRIVE_REMOTE || share;
  // The folder's own volume, also when a volume is mounted in a folder of
  // another.
  const HANDLE handle = CreateFileW(AsWide(LongFormOf(folder)), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  wchar_t name[MAX_PATH + 1] = {};
  bool named = false;
  if (handle != INVALID_HANDLE_VALUE) {
    named = GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, nullptr, name,
                                          MAX_PATH + 1) != FALSE;
    CloseHandle(handle);
  }
  // When the folder cannot be opened or its handle gives no name, the volume root is asked
  // instead; if that fails too, fileSystem keeps its initial value.
  if (!named && !volume.root.empty())
    named = GetVolumeInformationW(AsWide(volume.root), nullptr, 0, nullptr, nullptr, nullptr, name,
                                  MAX_PATH + 1) != FALSE;
  if (named) volume.fileSystem = FromWide(name);
  return volume;
}

RenameProbe ProbePosixRename(const std::u16string& folder) {
  RenameProbe probe;
  const std::u16string source = folder + u"rename-probe.tmp";
  const std::u16string target = folder + u"rename-probe.png";
  // Made first and closed at once, so that the rename has an existing file to replace and no open
  // handle of this function stands in its way.
  const HANDLE existing = CreateScratchFile(target);
  if (existing != INVALID_HANDLE_VALUE) CloseHandle(existing);
  const HANDLE file = CreateScratchFile(source);
  if (file == INVALID_HANDLE_VALUE) {
    probe.error = GetLastError();
    probe.errorText = u"the scratch file could not be made: " + SystemErrorText(probe.error);
    return probe;
  }
  // The writer's record: the flags, no root folder, the target's full path
  // (plain below MAX_PATH), its length in bytes without the terminator.
  const std::u16string path = target.size() < MAX_PATH ? target : LongFormOf(target);
  const DWORD nameBytes = static_cast<DWORD>(path.size() * sizeof(wchar_t));
  // For C:\t\rename-probe.png, 21 characters, nameBytes is 42; with FileName at offset 20 in a
  // 64-bit build and 2 bytes for the terminator, the record has 64 bytes.
  std::vector<unsigned char> record(offsetof(FILE_RENAME_INFO, FileName) + nameBytes +
                                    sizeof(wchar_t));
  auto* const rename = reinterpret_cast<FILE_RENAME_INFO*>(record.data());
  rename->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = nameBytes;
  std::memcpy(rename->FileName, path.c_str(), nameBytes + sizeof(wchar_t));
  probe.done = SetFileInformationByHandle(file, kFileRenameInfoEx, rename,
                                          static_cast<DWORD>(record.size())) != FALSE;
  if (!probe.done) {
    probe.error = GetLastError();
    probe.errorText = SystemErrorText(probe.error);
    // The plain rename's record is the same but for its flag.
    rename->Flags = 0;
    // Flags and ReplaceIfExists share storage, so the flags have to be cleared before this is set;
    // the other way round would wipe it.
    rename->ReplaceIfExists = TRUE;
    probe.plainRenameDone =
        SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(record.size()));
    probe.plainRenameAnswer =
        probe.plainRenameDone ? std::u16string(u"done") : SystemErrorText(GetLastError());
  }
  // The file is shared with nobody, so it must be closed before it can be deleted by name. After a
  // successful rename the source name is gone and only the second delete finds a file.
  CloseHandle(file);
  DeleteFileW(AsWide(LongFormOf(source)));
  DeleteFileW(AsWide(LongFormOf(target)));
  return probe;
}

std::optional<FlushFigures> TimeFrameFlushes(const std::u16string& folder,
                                             const std::vector<char>& frameBytes, int files) {
  FlushFigures figures;
  figures.bytesEach = frameBytes.size();
  for (int i = 0; i < files; ++i) {
    const HANDLE file = CreateScratchFile(folder + u"flush-" + DecimalText(i) + u".tmp");
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    DWORD written = 0;
    // Marked before the write, so the file also goes when a later step fails.
    bool ok = MarkForDeletion(file) &&
              WriteFile(file, frameBytes.data(), static_cast<DWORD>(frameBytes.size()), &written,
                        nullptr) &&
              written == frameBytes.size();
    LARGE_INTEGER begin{}, end{};
    // Only the flush lies between the two clock readings; making and writing the file are left out
    // of the figure.
    QueryPerformanceCounter(&begin);
    ok = ok && FlushFileBuffers(file);
    QueryPerformanceCounter(&end);
    CloseHandle(file);  // marked: it goes as it closes
    // One failure discards the earlier figures too, so a result holds one time for each file asked
    // for.
    if (!ok) return std::nullopt;
    figures.seconds.push_back(SecondsBetween(begin, end));
  }
  return figures;
}
