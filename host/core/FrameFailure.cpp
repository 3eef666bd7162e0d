#include "host/core/FrameFailure.h"

#include <memory>
#include <set>

#include "host/core/FrameFileNames.h"
#include "host/core/MessageText.h"
#include "naming/BoundedText.h"
#include "naming/FileNameStart.h"
#include "naming/FrameNumberFormat.h"
#include "naming/SavePathParts.h"
#include "naming/WindowsDeviceName.h"

namespace {

std::u16string Quoted(std::u16string_view text) { return u"\"" + std::u16string(text) + u"\""; }

// Why SplitSavePath refuses savePath: which of its parts is too long.
std::u16string SplitRefusal(const std::u16string& savePath) {
  const std::size_t length = BoundedLength(savePath.c_str(), kSavePathCapacity);
  if (length >= kSavePathCapacity)
    return u"the save path is longer than the plug-in's limit of " +
           DecimalText(kSavePathCapacity - 1) + u" characters";
  const std::size_t nameStart = SavePathFileNameStart(savePath);
  const std::u16string_view name = std::u16string_view(savePath).substr(nameStart);
  const std::size_t dot = name.rfind(u'.');
  const std::size_t baseLength = dot == std::u16string_view::npos ? name.size() : dot;
  if (baseLength >= kFileNamePartCapacity)
    return u"the save path's name before its extension is " + DecimalText(baseLength) +
           u" characters long, longer than the plug-in's limit of " +
           DecimalText(kFileNamePartCapacity - 1);
  return u"the save path's extension is " + DecimalText(name.size() - baseLength) +
         u" characters long, longer than the plug-in's limit of " +
         DecimalText(kFileNamePartCapacity - 1);
}

}  // namespace

int FirstFrameWithoutFile(const std::u16string& savePath, std::u16string_view numberFormat,
                          int frameCount, const std::vector<std::u16string>& writtenNames) {
  if (frameCount <= 0) return -1;
  const std::unique_ptr<SavePathParts> parts = SplitSavePathOnHeap(savePath);
  if (!parts) return 0;
  const std::set<std::u16string> written(writtenNames.begin(), writtenNames.end());
  for (int frame = 0; frame < frameCount; ++frame) {
    const std::optional<std::u16string> name = FrameFileNameOf(parts.get(), numberFormat, frame);
    if (!name || !written.contains(*name)) return frame;
  }
  return -1;
}

FrameFailure CheckFrameName(const std::u16string& savePath, std::u16string_view numberFormat,
                            int frame) {
  FrameFailure failure;
  failure.frame = frame;
  const std::unique_ptr<SavePathParts> parts = SplitSavePathOnHeap(savePath);
  if (!parts) {
    failure.cause = FrameFailureCause::pathTooLong;
    failure.reason = SplitRefusal(savePath);
    return failure;
  }
  if (!IsUsableNumberFormat(numberFormat)) {
    failure.cause = FrameFailureCause::refusedNumberFormat;
    failure.reason = u"the plug-in does not take the number format " + Quoted(numberFormat) +
                     u": it takes literal text, %% for a percent sign and at most one integer "
                     u"conversion such as %05d (flags -+ #0, a width, a precision; d i u x X o)";
    return failure;
  }
  char16_t numberText[kFileNamePartCapacity];
  if (FormatFrameNumber(numberFormat, frame, numberText, kFileNamePartCapacity) !=
      FrameNumberResult::formatted) {
    failure.cause = FrameFailureCause::pathTooLong;
    failure.reason = u"the number format makes a frame number longer than the plug-in's limit of " +
                     DecimalText(kFileNamePartCapacity - 1) + u" characters";
    return failure;
  }
  if (!ComposeFramePath(parts.get(), numberText)) {
    failure.cause = FrameFailureCause::pathTooLong;
    failure.reason = u"the frame's path is longer than the plug-in's limit of " +
                     DecimalText(kSavePathCapacity - 1) + u" characters";
    return failure;
  }
  failure.path = parts->path;
  const std::u16string_view name =
      std::u16string_view(failure.path).substr(FileNameStartOf(failure.path));
  if (IsWindowsDeviceName(name)) {
    failure.cause = FrameFailureCause::deviceName;
    failure.reason = u"Windows takes the file name " + Quoted(name) +
                     u" for a device (as CON, PRN, AUX, NUL, COM1, LPT1), not a file";
  }
  return failure;
}

void CheckFramePathOnDisk(FrameFailure& failure, const FramePathFacts& facts,
                          std::uint64_t frameBytes, bool frameBytesIsWritten) {
  if (failure.cause != FrameFailureCause::noneFound || failure.path.empty()) return;
  const std::size_t nameStart = FileNameStartOf(failure.path);
  const std::u16string folder = failure.path.substr(0, nameStart);
  const std::size_t nameLength = failure.path.size() - nameStart;
  FrameFailureCause& cause = failure.cause;
  std::u16string& reason = failure.reason;
  if (nameLength > facts.longestFileName) {
    cause = FrameFailureCause::pathTooLong;
    reason = u"the frame's file name is " + DecimalText(nameLength) +
             u" characters long, longer than the drive's limit of " +
             DecimalText(facts.longestFileName);
  } else if (facts.folderMissing) {
    cause = FrameFailureCause::missingFolder;
    reason = u"there is no folder " + folder;
  } else if (facts.folderAtName) {
    cause = FrameFailureCause::folderAtName;
    reason = u"a folder has the frame's name";
  } else if (facts.readOnlyFileAtName) {
    cause = FrameFailureCause::readOnlyFileAtName;
    reason = u"a read-only file has the frame's name, and the plug-in does not replace it";
  } else if (facts.heldOpen) {
    cause = FrameFailureCause::heldOpen;
    reason = u"another program holds the file of the frame's name open, so it cannot be replaced";
  } else if (facts.freeBytes && *facts.freeBytes < frameBytes) {
    cause = FrameFailureCause::diskFull;
    reason = u"the drive has " + ByteSizeText(*facts.freeBytes) + u" free, less than " +
             (frameBytesIsWritten
                  ? u"the largest frame this export wrote (" + ByteSizeText(frameBytes) + u")"
                  : u"a frame before compression (" + ByteSizeText(frameBytes) + u")");
  } else {
    reason =
        u"no cause found: the number format, the path's length, the name, the folder, the file at "
        u"the name and the free space are all as the plug-in needs them";
  }
}

std::string_view FrameFailureCauseName(FrameFailureCause cause) {
  switch (cause) {
    case FrameFailureCause::noneFound: return "none_found";
    case FrameFailureCause::refusedNumberFormat: return "refused_number_format";
    case FrameFailureCause::pathTooLong: return "path_too_long";
    case FrameFailureCause::deviceName: return "device_name";
    case FrameFailureCause::missingFolder: return "missing_folder";
    case FrameFailureCause::folderAtName: return "folder_at_name";
    case FrameFailureCause::readOnlyFileAtName: return "read_only_file_at_name";
    case FrameFailureCause::heldOpen: return "held_open";
    case FrameFailureCause::diskFull: return "disk_full";
  }
  return "none_found";
}

std::u16string FrameFailureStopText(const FrameFailure& failure, int frameCount) {
  return u"stopped at frame " + DecimalText(failure.frame) + u" of " + DecimalText(frameCount) +
         (failure.path.empty() ? std::u16string() : u", " + failure.path) + u": " + failure.reason;
}
