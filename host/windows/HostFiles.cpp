#include "host/windows/HostFiles.h"

#include <windows.h>
// ntsecapi.h needs what windows.h declares.
#include <ntsecapi.h>

#include <algorithm>

#include "encode/FileRenameRecord.h"
#include "host/windows/HostOutput.h"
#include "host/windows/Win32.h"

namespace {

// RtlGenRandom, as the plug-in draws its temporary names: advapi32, which
// the host loads anyway.
bool DrawRandomNumber(std::uint32_t* number, std::uint32_t* error) {
  if (RtlGenRandom(number, sizeof *number)) return true;
  // It is not documented to set a last error.
  *error = GetLastError() ? GetLastError() : ERROR_GEN_FAILURE;
  return false;
}

bool MarkForDeletion(HANDLE file, bool deleteOnClose) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = deleteOnClose ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

NewHostFileResult CreateNewFile(const char16_t* path, void** file, std::uint32_t* error) {
  // CREATE_NEW never opens what is there; with FILE_FLAG_OPEN_REPARSE_POINT
  // a link at the name is the name's own entry, never followed. Shared with
  // nobody: the rights to rename and delete it stay with the one handle.
  const HANDLE created = CreateFileW(AsWide(path), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (created == INVALID_HANDLE_VALUE) {
    *error = GetLastError();
    // A folder or a file nobody may open at the name can also answer that
    // access is denied: the name is taken all the same.
    const bool taken = *error == ERROR_FILE_EXISTS || *error == ERROR_ALREADY_EXISTS ||
                       (*error == ERROR_ACCESS_DENIED &&
                        GetFileAttributesW(AsWide(path)) != INVALID_FILE_ATTRIBUTES);
    return taken ? NewHostFileResult::nameTaken : NewHostFileResult::failed;
  }
  // Marked for deletion until it is renamed, so that the system removes it
  // when its handle closes, also when the host is killed.
  if (!MarkForDeletion(created, true)) {
    *error = GetLastError();
    CloseHandle(created);
    DeleteFileW(AsWide(path));  // nobody else can have opened it
    return NewHostFileResult::failed;
  }
  *file = created;
  return NewHostFileResult::created;
}

bool WriteBytes(void* file, const void* bytes, std::size_t size, std::uint32_t* error) {
  const auto* next = static_cast<const unsigned char*>(bytes);
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(static_cast<HANDLE>(file), next, chunk, &written, nullptr)) {
      *error = GetLastError();
      return false;
    }
    next += written;
    size -= written;
  }
  return true;
}

bool FlushFile(void* file, std::uint32_t* error) {
  if (FlushFileBuffers(static_cast<HANDLE>(file))) return true;
  *error = GetLastError();
  return false;
}

bool RenameWith(HANDLE file, const char16_t* target, bool posixSemantics) {
  const FileRenameRecord record =
      BuildFileRenameRecord(reinterpret_cast<const wchar_t*>(target), posixSemantics);
  return SetFileInformationByHandle(file, record.informationClass,
                                    const_cast<unsigned char*>(record.bytes.data()),
                                    static_cast<DWORD>(record.bytes.size()));
}

// By the handle, so that it is the file written that moves, whatever has
// the temporary name meanwhile. With POSIX semantics first, which also
// replaces a file that a reader holds open; where a volume knows no such
// rename, the plain one.
bool RenameFileOver(void* file, const char16_t* target, std::uint32_t* error) {
  const HANDLE handle = static_cast<HANDLE>(file);
  if (!MarkForDeletion(handle, false)) {
    *error = GetLastError();
    return false;
  }
  if (RenameWith(handle, target, true) || RenameWith(handle, target, false)) return true;
  *error = GetLastError();
  MarkForDeletion(handle, true);
  return false;
}

void CloseFile(void* file) { CloseHandle(static_cast<HANDLE>(file)); }

RemovedHostFile RemoveFile(const char16_t* path, std::uint32_t* error) {
  const DWORD attributes = GetFileAttributesW(AsWide(path));
  if (attributes == INVALID_FILE_ATTRIBUTES) return RemovedHostFile::nothingThere;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return RemovedHostFile::folderThere;
  if (DeleteFileW(AsWide(path))) return RemovedHostFile::removed;
  *error = GetLastError();
  return *error == ERROR_FILE_NOT_FOUND ? RemovedHostFile::nothingThere : RemovedHostFile::failed;
}

// What the rename would be refused with, said before the work is done.
bool RefusesFile(const char16_t* path, std::uint32_t* error) {
  const DWORD attributes = GetFileAttributesW(AsWide(path));
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
    return false;
  *error = ERROR_ACCESS_DENIED;
  return true;
}

constexpr HostFilePlatform kWin32Platform = {
    .drawRandomNumber = DrawRandomNumber,
    .createNewFile = CreateNewFile,
    .writeBytes = WriteBytes,
    .flushFile = FlushFile,
    .renameFileOver = RenameFileOver,
    .closeFile = CloseFile,
    .removeFile = RemoveFile,
    .refusesFile = RefusesFile,
};

std::u16string ErrorText(std::uint32_t error) { return SystemErrorText(error); }

}  // namespace

const HostFilePlatform& Win32HostFilePlatform() { return kWin32Platform; }

void SayHostFileFailure(const HostFile& file, std::u16string_view what) {
  PrintError(u"pevrosa-host: " + HostFileFailureText(file, what, ErrorText) + u"\n");
}

bool BeginHostFileOrSay(const std::u16string& target, HostFile& file, std::u16string_view what) {
  if (BeginHostFile(Win32HostFilePlatform(), FullPath(target), file)) return true;
  SayHostFileFailure(file, what);
  return false;
}

bool WriteWholeHostFileOrSay(const std::u16string& target, std::string_view bytes,
                             std::u16string_view what) {
  HostFile file;
  if (!BeginHostFileOrSay(target, file, what)) return false;
  if (WriteHostFileText(file, bytes) && FinishHostFile(file)) return true;
  SayHostFileFailure(file, what);
  return false;
}
