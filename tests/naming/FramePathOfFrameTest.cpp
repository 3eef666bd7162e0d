// Which file frame i gets, or why it gets none: the one rule for the
// plug-in and a host alike.
#include "naming/FramePathOfFrame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::string Ascii(std::u16string_view text) {
  std::string ascii;
  for (const char16_t c : text) ascii += c < 0x80 ? static_cast<char>(c) : '?';
  return ascii;
}

std::unique_ptr<SavePathParts> Split(const std::u16string& savePath) {
  auto parts = std::make_unique<SavePathParts>();
  EXPECT_EQ(SplitSavePath(savePath.c_str(), parts.get()), FrameNameReason::named);
  return parts;
}

struct Case {
  std::u16string savePath;
  std::u16string format;
  int frameIndex;
  FrameNameReason reason;
  std::u16string framePath;  // when named, or the device's name
};

void ExpectFrame(const Case& c) {
  SCOPED_TRACE(testing::Message() << Ascii(c.savePath) << " with " << Ascii(c.format) << ", frame "
                                  << c.frameIndex);
  const auto parts = Split(c.savePath);
  EXPECT_EQ(ComposePathOfFrame(parts.get(), c.format, c.frameIndex), c.reason);
  const bool hasPath =
      c.reason == FrameNameReason::named || c.reason == FrameNameReason::deviceName;
  const std::u16string folder = c.savePath.substr(0, parts->fileNameStart);
  EXPECT_EQ(std::u16string(parts->path), hasPath ? c.framePath : folder);
}

TEST(ComposePathOfFrame, NamesEachFrameWithTheFormatAsGiven) {
  const Case cases[] = {
      {u"D:\\seq\\shot.png", u"_%05d", 7, FrameNameReason::named, u"D:\\seq\\shot_00007.png"},
      {u"D:\\seq\\shot.png", u"-%x", 255, FrameNameReason::named, u"D:\\seq\\shot-ff.png"},
      // A folder of the format's own beside the save path's name, by either separator.
      {u"D:\\seq\\shot.png", u"\\%05d", 3, FrameNameReason::named, u"D:\\seq\\shot\\00003.png"},
      {u"D:\\seq\\shot.png", u"/%d", 3, FrameNameReason::named, u"D:\\seq\\shot/3.png"},
      // Dots are fine inside a name, and three or more are a name too.
      {u"D:\\seq\\shot.png", u"..%d", 3, FrameNameReason::named, u"D:\\seq\\shot..3.png"},
      {u"D:\\seq\\shot.png", u"\\...\\%d", 3, FrameNameReason::named, u"D:\\seq\\shot\\...\\3.png"},
      {u"D:\\seq\\shot.png", u".%d", 3, FrameNameReason::named, u"D:\\seq\\shot.3.png"},
      // The save path's own parts keep their rules: '/' and ':' in it are the user's.
      {u"D:/seq/../shot.png", u"_%05d", 0, FrameNameReason::named, u"D:/seq/../shot_00000.png"},
      {u"D:\\seq\\..\\shot.png", u"", 0, FrameNameReason::named, u"D:\\seq\\..\\shot.png"},
  };
  for (const Case& c : cases) ExpectFrame(c);
}

// The number text may not take a frame out of its folder, nor name an NTFS
// stream or anything but a file: `%d\..\..\out` would put every frame at
// one name two folders up.
TEST(ComposePathOfFrame, RefusesWhatWouldTakeTheFrameElsewhere) {
  const std::u16string shot = u"D:\\seq\\shot.png";
  const Case cases[] = {
      {shot, u"%d\\..\\..\\out", 1, FrameNameReason::componentNotAllowed, {}},
      {shot, u"\\..\\%d", 1, FrameNameReason::componentNotAllowed, {}},
      {shot, u"\\.\\%d", 1, FrameNameReason::componentNotAllowed, {}},
      {shot, u"/../%d", 1, FrameNameReason::componentNotAllowed, {}},
      {u"D:\\seq\\shot", u"%d\\..", 1, FrameNameReason::componentNotAllowed, {}},
      {shot, u"%d\\..", 1, FrameNameReason::named, u"D:\\seq\\shot1\\...png"},
      // The base name's own dots become a folder by the format's backslash.
      {u"D:\\seq\\...png", u"\\%d", 1, FrameNameReason::componentNotAllowed, {}},
      // With no name before it, the format's dots are a part of their own.
      {u"D:\\seq\\.png", u"..\\%d", 1, FrameNameReason::componentNotAllowed, {}},
      {u"D:\\seq\\", u"..", 1, FrameNameReason::componentNotAllowed, {}},
      // Only frame 0's number can be empty, leaving the dots alone.
      {shot, u"\\.%.0d\\x", 0, FrameNameReason::componentNotAllowed, {}},
      {shot, u"\\.%.0d\\x", 1, FrameNameReason::named, u"D:\\seq\\shot\\.1\\x.png"},
      {shot, u"_%05d:x", 1, FrameNameReason::characterNotAllowed, {}},
      {shot, u"a*b%d", 1, FrameNameReason::characterNotAllowed, {}},
      {shot, u"a|%d", 1, FrameNameReason::characterNotAllowed, {}},
      {shot, u"%d?", 1, FrameNameReason::characterNotAllowed, {}},
      {shot, u"\"%d", 1, FrameNameReason::characterNotAllowed, {}},
      {shot, u"<%d>", 1, FrameNameReason::characterNotAllowed, {}},
      {shot, u"%d\x1F", 1, FrameNameReason::characterNotAllowed, {}},
      {shot, u"\t%d", 1, FrameNameReason::characterNotAllowed, {}},
  };
  for (const Case& c : cases) ExpectFrame(c);
}

TEST(ComposePathOfFrame, RefusesANameThatCannotBeHeldWhole) {
  const Case cases[] = {
      {u"D:\\seq\\shot.png", u"%s", 1, FrameNameReason::refusedNumberFormat, {}},
      {u"D:\\seq\\shot.png", u"%d%d", 1, FrameNameReason::refusedNumberFormat, {}},
      {u"D:\\seq\\shot.png", u"%0300d", 1, FrameNameReason::numberTextTooLong, {}},
      // The folder leaves room for "shot_00000" but not "shot_100000".
      {std::u16string(4084, u'd') + u"\\shot", u"_%05d", 0, FrameNameReason::named,
       std::u16string(4084, u'd') + u"\\shot_00000"},
      {std::u16string(4084, u'd') + u"\\shot",
       u"_%05d",
       100000,
       FrameNameReason::framePathTooLong,
       {}},
  };
  for (const Case& c : cases) ExpectFrame(c);
}

// A name Windows takes for a device is refused wherever the frame's file
// name starts as Windows reads the path: after the last backslash, a '/'
// or a drive's colon. A device's name inside a longer name is a file.
TEST(ComposePathOfFrame, RefusesANameThatWindowsTakesForADevice) {
  const auto device = FrameNameReason::deviceName;
  const auto named = FrameNameReason::named;
  const Case cases[] = {
      {u"D:\\seq\\nul.v2.png", u"_%05d", 0, device, u"D:\\seq\\nul.v2_00000.png"},
      {u"D:\\seq\\Lpt9 .x.png", u"_%05d", 0, device, u"D:\\seq\\Lpt9 .x_00000.png"},
      {u"D:nul.v2.png", u"_%05d", 0, device, u"D:nul.v2_00000.png"},
      {u"D:/seq/prn.png", u"", 0, device, u"D:/seq/prn.png"},
      {u"D:\\seq\\CONOUT$.png", u"", 0, device, u"D:\\seq\\CONOUT$.png"},
      {u"D:\\seq\\NUL.png", u"%.0d", 0, device, u"D:\\seq\\NUL.png"},
      {u"D:\\seq\\NUL.png", u"%.0d", 1, named, u"D:\\seq\\NUL1.png"},
      {u"D:\\seq\\shot.png", u"\\nul.%d", 3, device, u"D:\\seq\\shot\\nul.3.png"},
      {u"D:\\nul\\shot.png", u"_%05d", 0, named, u"D:\\nul\\shot_00000.png"},
      {u"D:\\seq\\nulx.png", u"", 0, named, u"D:\\seq\\nulx.png"},
  };
  for (const Case& c : cases) ExpectFrame(c);
}

// Refused before the first frame, for every frame alike: what frame 0
// shows, since only its number can be empty.
TEST(NumberFormatRefusal, RefusesBeforeAnyFrameWhatEveryFrameWouldMeet) {
  struct FormatCase {
    std::u16string savePath;
    std::u16string format;
    FrameNameReason reason;
  };
  const std::u16string shot = u"D:\\seq\\shot.png";
  const FormatCase cases[] = {
      {shot, u"_%05d", FrameNameReason::named},
      {shot, u"\\%05d", FrameNameReason::named},
      {shot, u"", FrameNameReason::named},
      {shot, u"%s", FrameNameReason::refusedNumberFormat},
      {shot, u"%d\\..\\..\\out", FrameNameReason::componentNotAllowed},
      {shot, u"\\..\\%d", FrameNameReason::componentNotAllowed},
      {shot, u"\\.%.0d\\x", FrameNameReason::componentNotAllowed},
      {shot, u"_%05d:x", FrameNameReason::characterNotAllowed},
      {shot, u"a*b%d", FrameNameReason::characterNotAllowed},
      // Each frame's own: a number too long, a device's name at one index.
      {shot, u"%0300d", FrameNameReason::named},
      {u"D:\\seq\\NUL.png", u"%.0d", FrameNameReason::named},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(testing::Message() << Ascii(c.savePath) << " with " << Ascii(c.format));
    EXPECT_EQ(NumberFormatRefusal(*Split(c.savePath), c.format), c.reason);
  }
}

}  // namespace
