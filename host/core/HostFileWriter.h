// The one way the host writes a file of its own (a summary, a contact
// sheet, a clip): as the plug-in writes a frame. The bytes go into a new
// file with a name drawn from the system's random numbers beside the
// target, are flushed to the disk, and the file is then renamed over the
// target; so the target's name holds a whole file of this run or none.
// Whatever stops it on the way leaves nothing of it, and removes an earlier
// file at the target, so that a stale summary never passes for this run's.
//
// The order of the steps lives here, apart from the system: the calls go
// through HostFilePlatform (Win32 in the program, a fake in the tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class NewHostFileResult { created, nameTaken, failed };
enum class RemovedHostFile { nothingThere, removed, failed, folderThere };

struct HostFilePlatform {
  // 32 bits from the system's random numbers; false with the error.
  bool (*drawRandomNumber)(std::uint32_t* number, std::uint32_t* error);
  // A new file at path, open for writing and shared with nobody: never one
  // that is there already, nor through a link; gone again when it is closed
  // unless it was renamed first. nameTaken when something has the name.
  NewHostFileResult (*createNewFile)(const char16_t* path, void** file, std::uint32_t* error);
  bool (*writeBytes)(void* file, const void* bytes, std::size_t size, std::uint32_t* error);
  // Onto the disk, so that after a power cut the target holds the whole
  // file or the earlier one.
  bool (*flushFile)(void* file, std::uint32_t* error);
  // Renames the open file over target, replacing a file there.
  bool (*renameFileOver)(void* file, const char16_t* target, std::uint32_t* error);
  void (*closeFile)(void* file);
  // Removes a file (not a folder) at path.
  RemovedHostFile (*removeFile)(const char16_t* path, std::uint32_t* error);
  // Whether something at path keeps a file from being renamed there (a
  // folder, a read-only file): asked before the file is begun, so that a
  // run does not do its work for a file it then cannot put in place.
  bool (*refusesFile)(const char16_t* path, std::uint32_t* error);
};

// Where a host file failed.
enum class HostFileStep { creating, writing, flushing, renaming };

struct HostFileFailure {
  HostFileStep step = HostFileStep::creating;
  std::uint32_t systemError = 0;
};

struct HostFile {
  const HostFilePlatform* platform = nullptr;
  std::u16string target;
  std::u16string temporaryPath;
  void* file = nullptr;  // open from Begin until it is finished or abandoned
  bool finished = false;
  std::optional<HostFileFailure> failure;  // the first, kept as the reason
  // What abandoning did to an earlier file at the target.
  RemovedHostFile earlierFile = RemovedHostFile::nothingThere;
  std::uint32_t removalError = 0;

  HostFile() = default;
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;
  ~HostFile();  // abandons a file not finished
};

// Names that another file already has are skipped; this many in a row mean
// something else is wrong.
inline constexpr int kHostFileNameAttempts = 64;

// The temporary path for `number` beside target: the plug-in's own form of
// name, "~Pevrosa-" eight hex digits ".tmp", in the target's folder.
std::u16string HostTemporaryPath(std::u16string_view target, std::uint32_t number);

// Makes the temporary file for target. False (the file abandoned, the
// reason in failure) when no new file can be made.
bool BeginHostFile(const HostFilePlatform& platform, std::u16string target, HostFile& file);

// Appends bytes; false, the file abandoned, when they cannot be written.
bool WriteHostFileBytes(HostFile& file, const void* bytes, std::size_t size);
bool WriteHostFileText(HostFile& file, std::string_view bytes);

// Flushes the file and renames it over the target: true once the target
// holds it, else false with the file abandoned.
bool FinishHostFile(HostFile& file);

// Closes the temporary file, which goes with it, and removes an earlier
// file at the target. Also for a run that stops before the file is whole.
void AbandonHostFile(HostFile& file);

// What went wrong, for one line on standard error: "cannot write the summary
// file "D:\out\run.json": <the system's reason>; nothing is left at its
// name". what: "the summary file", "the contact sheet", "the clip".
// systemErrorText: the system's text for an error code.
std::u16string HostFileFailureText(const HostFile& file, std::u16string_view what,
                                   std::u16string (*systemErrorText)(std::uint32_t error));

// The status a run ends with once its files are written or not: its own,
// unless it succeeded and a file it was asked for could not be written.
int ExitStatusAfterFiles(int runStatus, bool filesWritten);
