// Arbitrary save paths through the split and the frame path composition,
// checked against a plain model of the rules written with std::u16string:
// the last backslash ends the directory part, the last dot after it starts
// the extension, and nothing that cannot be held whole is cut.
//
// Input: 4 bytes frame index, 1 byte repeat count, then a piece of path as
// UTF-16LE that is repeated to reach the length limits.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "naming/FrameNumberFormat.h"
#include "naming/SavePathParts.h"
#include "tests/support/FuzzInput.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "save path fuzzer: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int index = TakeInt(&data, &size);
  const std::size_t repeat = 1 + TakeByte(&data, &size);
  const FuzzText savePath = TakeText(data, size, repeat);
  const std::u16string model(savePath.View());

  const std::size_t backslash = model.rfind(u'\\');
  const std::size_t fileNameStart = backslash == std::u16string::npos ? 0 : backslash + 1;
  const std::size_t dot = model.rfind(u'.');
  const bool hasExtension = dot != std::u16string::npos && dot >= fileNameStart;
  const std::size_t baseEnd = hasExtension ? dot : model.size();
  const std::u16string directory = model.substr(0, fileNameStart);
  const std::u16string baseName = model.substr(fileNameStart, baseEnd - fileNameStart);
  const std::u16string extension = hasExtension ? model.substr(dot) : std::u16string();
  FrameNameReason expected = FrameNameReason::named;
  if (model.size() > 4095) {
    expected = FrameNameReason::savePathTooLong;
  } else if (baseName.size() > 259) {
    expected = FrameNameReason::baseNameTooLong;
  } else if (extension.size() > 259) {
    expected = FrameNameReason::extensionTooLong;
  }
  const bool splits = expected == FrameNameReason::named;

  auto parts = std::make_unique<SavePathParts>();
  Check(SplitSavePath(savePath.characters.get(), parts.get()) == expected,
        "a path was refused or accepted against the limits, or for the wrong reason");
  if (!splits) {
    return 0;
  }
  Check(parts->fileNameStart == fileNameStart, "wrong start of the file name");
  Check(parts->path == directory + baseName, "wrong directory part and base name");
  Check(parts->baseName == baseName, "wrong base name");
  Check(parts->extension == extension, "wrong extension");

  char16_t numberText[kFileNamePartCapacity];
  const FrameNumberResult numbered =
      FormatFrameNumber(u"_%05d", index, numberText, kFileNamePartCapacity);
  Check(numbered == FrameNumberResult::formatted, "the default format failed");
  const std::u16string framePath = directory + baseName + numberText + extension;
  const bool composes = framePath.size() <= 4095;
  Check(ComposeFramePath(parts.get(), numberText) == composes,
        "a frame path was refused or accepted against the limit");
  Check(parts->path == (composes ? framePath : directory), "wrong frame path");
  return 0;
}
