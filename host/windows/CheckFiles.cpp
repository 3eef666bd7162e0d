#include "host/windows/CheckFiles.h"

#include <algorithm>

#include "host/windows/Win32.h"
#include "naming/PathForm.h"

namespace {

struct FileHandle {
  HANDLE handle;
  explicit FileHandle(HANDLE opened) : handle(opened) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

// Waits for the event or the end of the time, whichever comes first. It works through a plain
// pointer, so the HeldFile must stay in place until LetGo has waited for this thread.
DWORD WINAPI HoldUntilLetGo(void* parameter) {
  HeldFile& held = *static_cast<HeldFile*>(parameter);
  WaitForSingleObject(held.letGoNow, held.holdMilliseconds);
  QueryPerformanceCounter(&held.letGoAt);
  CloseHandle(held.handle);
  held.handle = INVALID_HANDLE_VALUE;
  return 0;
}

}  // namespace

bool MakeFolder(const std::u16string& fullPath) {
  return CreateDirectoryW(AsWide(LongFormOf(fullPath)), nullptr) != FALSE;
}

std::optional<std::vector<char>> ReadFileBytes(const std::u16string& fullPath) {
  const FileHandle file(CreateFileW(AsWide(LongFormOf(fullPath)), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.handle == INVALID_HANDLE_VALUE) return std::nullopt;
  LARGE_INTEGER size{};
  // The limit of 1 GiB keeps the size within a DWORD for the single ReadFile below; exactly
  // 1,073,741,824 bytes still pass.
  if (!GetFileSizeEx(file.handle, &size) || size.QuadPart > (1LL << 30)) return std::nullopt;
  std::vector<char> bytes(static_cast<std::size_t>(size.QuadPart));
  DWORD read = 0;
  // An empty file gives an empty vector, not nothing; a short read counts as a failure.
  if (!bytes.empty() &&
      (!ReadFile(file.handle, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
       read != bytes.size()))
    return std::nullopt;
  return bytes;
}

bool WriteNewFile(const std::u16string& fullPath, const std::vector<char>& bytes) {
  // CREATE_NEW refuses a name that already exists, so an existing file keeps its bytes and the
  // answer is false.
  const FileHandle file(CreateFileW(AsWide(LongFormOf(fullPath)), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.handle == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  return WriteFile(file.handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                   nullptr) &&
         written == bytes.size();
}

// The files in folder whose names match pattern, as FindFirstFileW matches it.
std::vector<std::u16string> FilesMatching(const std::u16string& folder,
                                          std::u16string_view pattern) {
  std::vector<std::u16string> names;
  WIN32_FIND_DATAW found;
  const HANDLE find = FindFirstFileW(AsWide(LongFormOf(folder + std::u16string(pattern))), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      names.push_back(FromWide(found.cFileName));
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return names;
}

std::vector<std::u16string> TemporaryFilesIn(const std::u16string& folder) {
  return FilesMatching(folder, u"~Pevrosa-*.tmp");
}

std::vector<std::u16string> FilesIn(const std::u16string& folder) {
  return FilesMatching(folder, u"*");
}

DWORD TryRoom(const std::u16string& folder, std::uint64_t bytes) {
  // Deleted on close, so that not even a check that is killed leaves it.
  const FileHandle file(CreateFileW(AsWide(LongFormOf(folder + u"room-for-the-case.tmp")),
                                    GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  if (file.handle == INVALID_HANDLE_VALUE) return GetLastError();
  const std::vector<char> zeros(1 << 20, 0);
  while (bytes > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::uint64_t>(bytes, zeros.size()));
    DWORD written = 0;
    if (!WriteFile(file.handle, zeros.data(), chunk, &written, nullptr)) return GetLastError();
    if (written == 0) return ERROR_WRITE_FAULT;
    bytes -= written;
  }
  return 0;
}

bool RemoveFolderTree(const std::u16string& folder) {
  const std::u16string withSlash = folder.ends_with(u'\\') ? folder : folder + u'\\';
  WIN32_FIND_DATAW found;
  const HANDLE find = FindFirstFileW(AsWide(LongFormOf(withSlash + u"*")), &found);
  bool removed = true;
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::u16string name = FromWide(found.cFileName);
      if (name == u"." || name == u"..") continue;
      const std::u16string path = withSlash + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // The call stands before && so that an earlier failure does not skip it; continue still
        // runs FindNextFileW.
        removed = RemoveFolderTree(path) && removed;
        continue;
      }
      const std::u16string longPath = LongFormOf(path);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(AsWide(longPath), FILE_ATTRIBUTE_NORMAL);
      removed = DeleteFileW(AsWide(longPath)) && removed;
    } while (FindNextFileW(find, &found));
    // Closed before the folder is removed, since an open search can keep it in place.
    FindClose(find);
  }
  return RemoveDirectoryW(AsWide(LongFormOf(withSlash))) && removed;
}

HeldFile::~HeldFile() {
  // The thread may be waiting on the event, so it has to end before the event is closed.
  LetGo(*this);
  if (letGoNow) CloseHandle(letGoNow);
}

bool HoldFile(const std::u16string& fullPath, DWORD sharing, HeldFile& held) {
  held.handle = CreateFileW(AsWide(LongFormOf(fullPath)), GENERIC_READ, sharing, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return held.handle != INVALID_HANDLE_VALUE;
}

bool StartHolding(HeldFile& held, DWORD holdMilliseconds) {
  held.holdMilliseconds = holdMilliseconds;
  held.letGoNow = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!held.letGoNow) return false;
  QueryPerformanceCounter(&held.startedAt);
  held.thread = CreateThread(nullptr, 0, HoldUntilLetGo, &held, 0, nullptr);
  // Without a thread the file stays open, and LetGo closes it itself.
  return held.thread != nullptr;
}

double LetGo(HeldFile& held, bool atItsTime) {
  if (held.thread) {
    if (!atItsTime) SetEvent(held.letGoNow);
    WaitForSingleObject(held.thread, INFINITE);
    CloseHandle(held.thread);
    held.thread = nullptr;
  } else if (held.handle != INVALID_HANDLE_VALUE) {
    QueryPerformanceCounter(&held.letGoAt);
    CloseHandle(held.handle);
    held.handle = INVALID_HANDLE_VALUE;
  }
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  // A hold that was never started has no length and gives 0. Otherwise, at 10,000,000 ticks a
  // second, from 5,000,000 to 20,000,000 is 1.5 seconds.
  if (held.startedAt.QuadPart == 0 || frequency.QuadPart == 0) return 0;
  return static_cast<double>(held.letGoAt.QuadPart - held.startedAt.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}
