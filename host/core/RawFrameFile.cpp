#include "host/core/RawFrameFile.h"

#include <bit>
#include <cerrno>
#include <cstring>

#include "host/core/MessageText.h"
#include "plugin/OutputJob.h"

static_assert(std::endian::native == std::endian::little,
              "the file's binary16 values are read in place as little-endian words");

namespace {

// Frames of 1920 x 1080 make files beyond 2 GiB quickly, and long is 32 bits
// on Windows: seek with 64-bit offsets.
bool SeekTo(std::FILE* file, std::uint64_t offset, int origin) {
#ifdef _WIN32
  return _fseeki64(file, static_cast<long long>(offset), origin) == 0;
#else
  return fseeko(file, static_cast<off_t>(offset), origin) == 0;
#endif
}

long long Position(std::FILE* file) {
#ifdef _WIN32
  return _ftelli64(file);
#else
  return ftello(file);
#endif
}

}  // namespace

std::FILE* OpenRawFile(const std::u16string& path) {
#ifdef _WIN32
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16");
  return _wfopen(reinterpret_cast<const wchar_t*>(path.c_str()), L"rb");
#else
  return std::fopen(Utf8(path).c_str(), "rb");
#endif
}

RawFrameFileCheck CheckRawFrameFile(std::FILE* file, int width, int height, int requiredFrames) {
  RawFrameFileCheck check;
  if (width <= 0 || height <= 0) {
    check.error = u"the frame size must be positive";
    return check;
  }
  const std::uint64_t frameBytes = static_cast<std::uint64_t>(width) * height * kHf64BytesPerPixel;
  if (!SeekTo(file, 0, SEEK_END)) {
    check.error = u"its size cannot be read";
    return check;
  }
  const long long fileBytes = Position(file);
  if (fileBytes < 0 || !SeekTo(file, 0, SEEK_SET)) {
    check.error = u"its size cannot be read";
    return check;
  }
  const std::uint64_t size = static_cast<std::uint64_t>(fileBytes);
  const std::u16string frameSize = DecimalText(width) + u" x " + DecimalText(height);
  if (size == 0) {
    check.error = u"it is empty: it holds no frames";
    return check;
  }
  if (size % frameBytes != 0) {
    check.error = u"its size, " + DecimalText(size) + u" bytes, is not a whole number of " +
                  frameSize + u" frames of " + DecimalText(frameBytes) + u" bytes";
    return check;
  }
  const std::uint64_t wholeFrames = size / frameBytes;
  if (wholeFrames > 0x7FFFFFFF) {
    check.error = u"it holds more frames than an export can have";
    return check;
  }
  if (requiredFrames >= 0 && wholeFrames < static_cast<std::uint64_t>(requiredFrames)) {
    check.error = u"it holds " + CountText(wholeFrames, u"frame") + u" of " + frameSize +
                  u", fewer than the " + DecimalText(requiredFrames) + u" asked for";
    return check;
  }
  check.ok = true;
  check.frames = {file, frameBytes, static_cast<int>(wholeFrames)};
  return check;
}

bool ReadRawFrame(const RawFrameFile& frames, int frameIndex, std::uint16_t* pixels) {
  if (frameIndex < 0 || frameIndex >= frames.frameCount) return false;
  if (!SeekTo(frames.file, static_cast<std::uint64_t>(frameIndex) * frames.frameBytes, SEEK_SET))
    return false;
  return std::fread(pixels, 1, frames.frameBytes, frames.file) == frames.frameBytes;
}

bool OpenRawInput(const HostArguments& arguments, RawInput& input, int& frameCount,
                  std::u16string& error) {
  input.file = OpenRawFile(arguments.inputPath);
  if (!input.file) {
    error = u"cannot open the frame file \"" + arguments.inputPath + u"\": " +
            WidenAscii(std::strerror(errno));
    return false;
  }
  const RawFrameFileCheck check =
      CheckRawFrameFile(input.file, arguments.width, arguments.height,
                        arguments.frameCountGiven ? arguments.frameCount : -1);
  if (!check.ok) {
    error = u"cannot read frames from \"" + arguments.inputPath + u"\": " + check.error;
    return false;
  }
  input.frames = check.frames;
  frameCount = arguments.frameCountGiven ? arguments.frameCount : check.frames.frameCount;
  return true;
}
