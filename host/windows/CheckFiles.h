// The files check makes, reads and removes in the user's folder, through
// paths in their long form, so that the case whose save path passes
// MAX_PATH is read and cleared like every other.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

bool MakeFolder(const std::u16string& fullPath);

// The file's bytes; nothing when it cannot be read, also when another
// program holds it open without sharing reading.
std::optional<std::vector<char>> ReadFileBytes(const std::u16string& fullPath);

bool WriteNewFile(const std::u16string& fullPath, const std::vector<char>& bytes);

// The names of the writer's temporary files, ~Pevrosa-*.tmp, in a folder
// (with its last backslash).
std::vector<std::u16string> TemporaryFilesIn(const std::u16string& folder);

// The names of every file in a folder (with its last backslash), whatever
// its name; not its folders.
std::vector<std::u16string> FilesIn(const std::u16string& folder);

// Whether the drive of a folder (with its last backslash) has room for
// bytes more, asked of the drive itself: a file of that size written there
// and gone again at once. 0, or the system's error (ERROR_DISK_FULL, ...).
DWORD TryRoom(const std::u16string& folder, std::uint64_t bytes);

// Removes the folder with everything in it, read-only files included;
// false when something stays.
bool RemoveFolderTree(const std::u16string& folder);

// A file held open by the check, standing in for a viewer, a scanner or
// an indexer: opened for reading with the given sharing, and let go at a
// given time after Start, on a thread of its own, or at LetGo at the latest.
struct HeldFile {
  HANDLE handle = INVALID_HANDLE_VALUE;
  HANDLE thread = nullptr;
  HANDLE letGoNow = nullptr;  // an event: let go at once
  DWORD holdMilliseconds = INFINITE;
  LARGE_INTEGER startedAt{};
  LARGE_INTEGER letGoAt{};

  HeldFile() = default;
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  ~HeldFile();
};

// Opens the file; false after the system refused it.
bool HoldFile(const std::u16string& fullPath, DWORD sharing, HeldFile& held);
// Starts the clock: the file is let go holdMilliseconds from now
// (INFINITE: only at LetGo).
bool StartHolding(HeldFile& held, DWORD holdMilliseconds);
// Lets go now if it is still held (or, with atItsTime, when its time has
// come), and waits until it is; the seconds from Start to the moment it
// was let go.
double LetGo(HeldFile& held, bool atItsTime = false);
