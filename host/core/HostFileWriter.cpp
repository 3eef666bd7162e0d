#include "host/core/HostFileWriter.h"

#include <vector>

#include "encode/TemporaryFramePath.h"
#include "host/core/HostArguments.h"

namespace {

bool Fail(HostFile& file, HostFileStep step, std::uint32_t systemError) {
  if (!file.failure) file.failure = HostFileFailure{step, systemError};
  AbandonHostFile(file);
  return false;
}

struct StepWords {
  std::u16string_view before;  // the file's name goes between
  std::u16string_view after;
};

StepWords WordsFor(HostFileStep step) {
  switch (step) {
    case HostFileStep::creating: return {u"cannot create ", u""};
    case HostFileStep::writing: return {u"cannot write ", u""};
    case HostFileStep::flushing: return {u"cannot write ", u" out to the disk"};
    case HostFileStep::renaming: return {u"cannot put ", u" in place"};
  }
  return {u"cannot write ", u""};
}

}  // namespace

HostFile::~HostFile() {
  if (!finished) AbandonHostFile(*this);
}

std::u16string HostTemporaryPath(std::u16string_view target, std::uint32_t number) {
  // Room for the whole folder, however long: the system says whether it
  // takes such a path.
  std::vector<char16_t> path(target.size() + kTemporaryNameLength + 1);
  ComposeTemporaryPath(target, number, path.data(), path.size());
  return std::u16string(path.data());
}

bool BeginHostFile(const HostFilePlatform& platform, std::u16string target, HostFile& file) {
  file.platform = &platform;
  file.target = std::move(target);
  std::uint32_t error = 0;
  if (platform.refusesFile(file.target.c_str(), &error))
    return Fail(file, HostFileStep::creating, error);
  for (int attempt = 0; attempt < kHostFileNameAttempts; ++attempt) {
    // A name nobody can foresee, so that nobody can have put a link or a
    // file of their own there first.
    std::uint32_t number = 0;
    if (!platform.drawRandomNumber(&number, &error))
      return Fail(file, HostFileStep::creating, error);
    std::u16string path = HostTemporaryPath(file.target, number);
    switch (platform.createNewFile(path.c_str(), &file.file, &error)) {
      case NewHostFileResult::created: file.temporaryPath = std::move(path); return true;
      case NewHostFileResult::nameTaken: continue;
      case NewHostFileResult::failed: return Fail(file, HostFileStep::creating, error);
    }
  }
  return Fail(file, HostFileStep::creating, error);
}

bool WriteHostFileBytes(HostFile& file, const void* bytes, std::size_t size) {
  if (!file.file) return false;
  std::uint32_t error = 0;
  if (size == 0 || file.platform->writeBytes(file.file, bytes, size, &error)) return true;
  return Fail(file, HostFileStep::writing, error);
}

bool WriteHostFileText(HostFile& file, std::string_view bytes) {
  return WriteHostFileBytes(file, bytes.data(), bytes.size());
}

bool FinishHostFile(HostFile& file) {
  if (!file.file) return false;
  std::uint32_t error = 0;
  if (!file.platform->flushFile(file.file, &error))
    return Fail(file, HostFileStep::flushing, error);
  if (!file.platform->renameFileOver(file.file, file.target.c_str(), &error))
    return Fail(file, HostFileStep::renaming, error);
  file.platform->closeFile(file.file);
  file.file = nullptr;
  file.finished = true;
  return true;
}

void AbandonHostFile(HostFile& file) {
  if (file.finished || !file.platform) return;
  file.finished = true;
  if (file.file) file.platform->closeFile(file.file);
  file.file = nullptr;
  if (!file.target.empty())
    file.earlierFile = file.platform->removeFile(file.target.c_str(), &file.removalError);
}

std::u16string HostFileFailureText(const HostFile& file, std::u16string_view what,
                                   std::u16string (*systemErrorText)(std::uint32_t error)) {
  const HostFileFailure failure = file.failure.value_or(HostFileFailure{});
  const StepWords words = WordsFor(failure.step);
  std::u16string text(words.before);
  text += what;
  text += u" \"" + file.target + u"\"";
  text += words.after;
  text += u": " + systemErrorText(failure.systemError);
  switch (file.earlierFile) {
    case RemovedHostFile::nothingThere: text += u"; nothing is left at its name"; break;
    case RemovedHostFile::removed: text += u"; the earlier file at its name was removed"; break;
    case RemovedHostFile::folderThere: text += u"; a folder has its name"; break;
    case RemovedHostFile::failed:
      text += u"; the earlier file at its name could not be removed either: " +
              systemErrorText(file.removalError);
      break;
  }
  return text;
}

int ExitStatusAfterFiles(int runStatus, bool filesWritten) {
  return runStatus == kExitSuccess && !filesWritten ? kExitOtherFailure : runStatus;
}
