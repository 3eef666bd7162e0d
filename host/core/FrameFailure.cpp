#include "host/core/FrameFailure.h"

#include <array>
#include <memory>

#include "encode/FrameSaveResult.h"
#include "host/core/FrameFileNames.h"
#include "host/core/MessageText.h"
#include "naming/FileNameStart.h"
#include "naming/FramePathOfFrame.h"
#include "naming/SavePathParts.h"

namespace {

// Windows' own codes that the host tells apart; the writer's own refusals
// are named where the writer decides them (encode/FrameSaveResult.h), and
// the frame order leaves ERROR_INVALID_DATA for a frame the host did not
// deliver.
constexpr std::uint32_t kErrorFileNotFound = 2;
constexpr std::uint32_t kErrorPathNotFound = 3;
constexpr std::uint32_t kErrorAccessDenied = 5;
constexpr std::uint32_t kErrorInvalidData = 13;
constexpr std::uint32_t kErrorOutOfMemory = 14;
constexpr std::uint32_t kErrorSharingViolation = 32;
constexpr std::uint32_t kErrorLockViolation = 33;
constexpr std::uint32_t kErrorHandleDiskFull = 39;
constexpr std::uint32_t kErrorDiskFull = 112;

// The host's own causes: each with its token for scripts and the codes
// that stand for it. naming's causes take naming's tokens.
struct CauseRow {
  FrameFailureCause cause;
  std::string_view token;
  std::array<std::uint32_t, 2> codes;  // 0: none (no code is 0 but "no error")
};
constexpr CauseRow kCauses[] = {
    {FrameFailureCause::noneFound, "none_found", {0, 0}},
    {FrameFailureCause::frameNotDelivered, "frame_not_delivered", {kErrorInvalidData, 0}},
    {FrameFailureCause::missingFolder, "missing_folder", {kErrorPathNotFound, kErrorFileNotFound}},
    {FrameFailureCause::folderGone, "folder_gone", {0, 0}},
    {FrameFailureCause::pathNotFound, "path_not_found", {0, 0}},
    {FrameFailureCause::diskFull, "disk_full", {kErrorDiskFull, kErrorHandleDiskFull}},
    {FrameFailureCause::heldOpen, "held_open", {kErrorSharingViolation, kErrorLockViolation}},
    {FrameFailureCause::accessDenied, "access_denied", {kErrorAccessDenied, 0}},
    {FrameFailureCause::folderAtName, "folder_at_name", {kErrorDirectoryNotSupported, 0}},
    {FrameFailureCause::readOnlyFileAtName, "read_only_file_at_name", {kErrorFileReadOnly, 0}},
    {FrameFailureCause::temporaryNamesTaken, "temporary_names_taken", {kErrorFileExists, 0}},
    {FrameFailureCause::outOfMemory, "out_of_memory", {kErrorNotEnoughMemory, kErrorOutOfMemory}},
    {FrameFailureCause::noPngEncoder, "no_png_encoder", {kErrorNotFound, 0}},
    {FrameFailureCause::saveFailed, "save_failed", {kErrorWriteFault, 0}},
    {FrameFailureCause::systemError, "system_error", {0, 0}},
};

std::u16string Quoted(std::u16string_view text) { return u"\"" + std::u16string(text) + u"\""; }

std::u16string FolderOf(const std::u16string& savePath) {
  return savePath.substr(0, SavePathFileNameStart(savePath));
}

// The first frame that naming gives no file, and why: the whole export's
// refusal at frame 0, else the first frame of its own. Nothing when every
// frame is named.
std::optional<FrameFailure> NamingFailure(const FailedExportFacts& facts, bool eachFrame) {
  FrameFailure failure;
  failure.cause = FrameFailureCause::naming;
  failure.systemError = facts.systemError;
  failure.frame = 0;
  const auto parts = std::make_unique<SavePathParts>();
  failure.nameReason =
      SplitSavePathForFrames(facts.savePath.c_str(), facts.numberFormat, parts.get());
  if (failure.nameReason != FrameNameReason::named) {
    failure.reason = FrameNameReasonText(failure.nameReason);
    if (failure.nameReason != FrameNameReason::savePathTooLong &&
        failure.nameReason != FrameNameReason::baseNameTooLong &&
        failure.nameReason != FrameNameReason::extensionTooLong)
      failure.reason = Quoted(facts.numberFormat) + u": " + failure.reason;
    return failure;
  }
  if (!eachFrame) return std::nullopt;
  for (int frame = 0; frame < facts.frameCount; ++frame) {
    const FrameNameReason reason = ComposePathOfFrame(parts.get(), facts.numberFormat, frame);
    if (reason == FrameNameReason::named) continue;
    failure.frame = frame;
    failure.nameReason = reason;
    if (reason == FrameNameReason::deviceName) failure.path = parts->path;
    failure.reason = FrameNameReasonText(reason);
    return failure;
  }
  return std::nullopt;
}

std::u16string FreeSpaceText(const FailedExportFacts& facts) {
  if (!facts.freeBytes) return {};
  return u": the drive has " + ByteSizeText(*facts.freeBytes) + u" free" +
         (*facts.freeBytes >= facts.frameBytes
              ? std::u16string(u" now")
              : u", less than " + (facts.frameBytesIsWritten
                                       ? u"the largest frame this export wrote (" +
                                             ByteSizeText(facts.frameBytes) + u")"
                                       : u"a frame before compression (" +
                                             ByteSizeText(facts.frameBytes) + u")"));
}

std::u16string ReasonOf(FrameFailureCause cause, const FailedExportFacts& facts) {
  const std::u16string system = u" (" + facts.systemText + u")";
  switch (cause) {
    case FrameFailureCause::noneFound:
      return u"the plug-in left no error code, and the save path and number format are as it "
             u"needs them";
    case FrameFailureCause::naming: break;
    case FrameFailureCause::frameNotDelivered:
      return u"the host gave the plug-in no frame for frame " +
             DecimalText(facts.firstFrameNotDelivered);
    case FrameFailureCause::missingFolder:
      return u"there is no folder " + FolderOf(facts.savePath) + system;
    case FrameFailureCause::folderGone:
      return u"the save folder " + FolderOf(facts.savePath) +
             u" is gone: it was there when the export began" + system;
    case FrameFailureCause::pathNotFound:
      return u"a part of the frame's path was not found, though the save folder is there" + system;
    case FrameFailureCause::diskFull: return u"the drive is full" + FreeSpaceText(facts) + system;
    case FrameFailureCause::heldOpen:
      return u"another program holds the file of the frame's name open, so it cannot be "
             u"replaced" +
             system;
    case FrameFailureCause::accessDenied:
      return u"Windows denied the plug-in access to the frame's file or its folder" + system;
    case FrameFailureCause::folderAtName: return u"a folder has the frame's name";
    case FrameFailureCause::readOnlyFileAtName:
      return u"a read-only file has the frame's name, and the plug-in does not replace it";
    case FrameFailureCause::temporaryNamesTaken:
      return u"every temporary name the plug-in tried beside the frame's name was taken";
    case FrameFailureCause::outOfMemory:
      return u"the plug-in could not have the memory for a frame" + system;
    case FrameFailureCause::noPngEncoder: return u"GDI+ has no PNG encoder on this system";
    case FrameFailureCause::saveFailed:
      return u"GDI+ failed to encode or save the frame and no system call said why";
    case FrameFailureCause::systemError: return facts.systemText;
  }
  return facts.systemText;
}

}  // namespace

FrameFailureCause CauseOfSystemError(std::uint32_t systemError) {
  if (systemError == 0) return FrameFailureCause::noneFound;
  if (IsFrameNamingError(systemError)) return FrameFailureCause::naming;
  for (const CauseRow& row : kCauses)
    for (const std::uint32_t code : row.codes)
      if (code == systemError) return row.cause;
  return FrameFailureCause::systemError;
}

DiskQuestions DiskQuestionsOf(FrameFailureCause cause) {
  DiskQuestions questions;
  questions.folder = cause == FrameFailureCause::missingFolder;
  questions.freeSpace = cause == FrameFailureCause::diskFull;
  questions.heldOpen = cause == FrameFailureCause::accessDenied;
  return questions;
}

FrameFailure DiagnoseFailedExport(const FailedExportFacts& facts) {
  FrameFailureCause cause = CauseOfSystemError(facts.systemError);
  // Each frame's own name is to blame only for a naming code, or when the
  // plug-in left no code at all: any other code is of a frame before it.
  if (std::optional<FrameFailure> named = NamingFailure(
          facts, cause == FrameFailureCause::naming || cause == FrameFailureCause::noneFound))
    return *named;
  // A naming code for names that naming allows: the system's words.
  if (cause == FrameFailureCause::naming) cause = FrameFailureCause::systemError;
  if (cause == FrameFailureCause::missingFolder) {
    if (facts.folderIsThere) cause = FrameFailureCause::pathNotFound;
    else if (facts.folderWasThere) cause = FrameFailureCause::folderGone;
  }
  if (cause == FrameFailureCause::accessDenied && facts.heldOpen)
    cause = FrameFailureCause::heldOpen;
  FrameFailure failure;
  failure.systemError = facts.systemError;
  failure.cause = cause;
  failure.frame = cause == FrameFailureCause::frameNotDelivered ? facts.firstFrameNotDelivered
                                                                : facts.firstFrameWithoutFile;
  failure.path = FramePathOf(facts.savePath, facts.numberFormat, failure.frame);
  failure.reason = ReasonOf(cause, facts);
  return failure;
}

std::string_view FrameFailureCauseToken(const FrameFailure& failure) {
  if (failure.cause == FrameFailureCause::naming) return FrameNameReasonToken(failure.nameReason);
  for (const CauseRow& row : kCauses)
    if (row.cause == failure.cause) return row.token;
  return "none_found";
}

std::u16string FrameFailureText(const FrameFailure& failure, int frameCount, int framesHandedOut) {
  std::u16string text = u"failed: " + failure.reason;
  if (failure.frame >= 0) {
    text += u"; frame " + DecimalText(failure.frame) + u" of " + DecimalText(frameCount) +
            (failure.path.empty() ? std::u16string() : u", " + failure.path + u",") +
            (failure.cause == FrameFailureCause::naming ? u" is the first that gets no name"
             : failure.cause == FrameFailureCause::frameNotDelivered
                 ? u" is the first that the host did not deliver"
                 : u" is the first without a file of this export");
  }
  text += (failure.frame >= 0 ? u", and the host handed " : u"; the host handed ") +
          CountText(framesHandedOut, u"frame") + u" to the plug-in";
  return text;
}
