// The frame writer against the real GDI+, run under Wine, each case as a
// ctest entry of its own. GDI+ writes the files here; FrameWriterGdiplusCheck.py
// then decodes them on the Linux side with an independent decoder and
// compares them with the conversion's words, which this program leaves in
// expected.argb.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "encode/ConvertFrameToArgb.h"
#include "encode/GdiplusFrameWriter.h"
#include "tests/support/PrintFrameSaveResult.h"
#include "tests/support/RecordedPlatform.h"
#include "tests/support/SavePngFrameWith.h"

namespace {

using ::testing::ElementsAre;

// The directory that the script made for this run, in Windows form.
std::u16string outputDirectory;

// The names the checker expects. A name that GDI+ would not choose (no
// ".png", a non-ASCII letter) shows that the path is used exactly as given.
constexpr char16_t kFrameName[] = u"frame-\u00e9t\u00e9.out";
constexpr char16_t kWrappedFrameName[] = u"wrapped.png";

std::u16string InOutput(const std::u16string& name) { return outputDirectory + u"\\" + name; }
const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// An odd width, distinct rows and columns, and every kind of alpha: opaque,
// fully transparent with colour, and in between.
constexpr int kWidth = 37;
constexpr int kHeight = 19;
constexpr int kDivide = 0;

std::vector<std::uint16_t> TestFrame() {
  std::vector<std::uint16_t> frame;
  std::uint32_t state = 0x9E3779B9u;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  for (int i = 0; i < kWidth * kHeight; ++i) {
    // Colours from 0.0625 to 1.0 (channels 16 to 255), alphas from 0.0078125,
    // so that a premultiplied or otherwise altered colour would show.
    const auto colour = [&next] { return static_cast<std::uint16_t>(0x2C00 + next() % 0x1001); };
    const std::uint16_t r = colour(), g = colour(), b = colour();
    std::uint16_t a = static_cast<std::uint16_t>(0x2000 + next() % 0x1C01);
    if (i % 5 == 0) a = 0x0000;  // transparent, colour kept
    if (i % 5 == 1) a = 0x3C00;  // opaque
    frame.insert(frame.end(), {r, g, b, a});
  }
  return frame;
}

std::vector<std::uint32_t> Converted(const std::vector<std::uint16_t>& frame) {
  std::vector<std::uint32_t> words(kWidth * kHeight);
  ConvertFrameToArgb(frame.data(), kWidth, kHeight, kDivide, words.data());
  return words;
}

// Width, height, then the words, all little-endian 32-bit.
void WriteExpectedWords(const std::vector<std::uint32_t>& words) {
  std::FILE* file = _wfopen(Wide(InOutput(u"expected.argb")), L"wb");
  ASSERT_NE(file, nullptr);
  const std::uint32_t size[2] = {kWidth, kHeight};
  std::fwrite(size, sizeof size, 1, file);
  std::fwrite(words.data(), sizeof(std::uint32_t), words.size(), file);
  ASSERT_EQ(std::fclose(file), 0);
}

// The names in a folder, "." and ".." aside.
std::vector<std::u16string> NamesIn(const std::u16string& folder) {
  std::vector<std::u16string> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(Wide(folder + u"\\*"), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::u16string name(reinterpret_cast<const char16_t*>(found.cFileName));
    if (name != u"." && name != u"..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// The real operations, recorded: which were called, in what order, and
// whether everything acquired was given back.
class FrameWriterGdiplusTest : public ::testing::Test {
 protected:
  void SetUp() override { recorded_ = &RecordCallsTo(GdiplusFrameWriterPlatform()); }
  void TearDown() override { EXPECT_EQ(RecordedLeftovers(), ""); }
  const FrameWriterPlatform& Recorded() const { return *recorded_; }

 private:
  const FrameWriterPlatform* recorded_ = nullptr;
};

TEST_F(FrameWriterGdiplusTest, WritesTheFrameAtExactlyThePath) {
  const std::vector<std::uint16_t> frame = TestFrame();
  const std::u16string path = InOutput(kFrameName);
  ASSERT_EQ(SavePngFrameWith(Recorded(), frame.data(), kWidth, kHeight, path.c_str(), kDivide),
            FrameSaveOutcome{});
  WriteExpectedWords(Converted(frame));
}

// Through the real GDI+ and file system: the frame is saved to a temporary
// file beside its name and moved under it, and a save that cannot be made
// leaves nothing; every path releases what it took.
TEST_F(FrameWriterGdiplusTest, SavedOrNotEveryPathReleasesEverythingAndLeavesNoTemporaryFile) {
  const std::vector<std::uint16_t> frame = TestFrame();
  const std::string bufferBytes = "GlobalAlloc " + std::to_string(kWidth * kHeight * 4);
  // One start-up, one encoder lookup and the warm-up bitmap, then the frame.
  const std::vector<std::string> upToTheSave = {
      "GdiplusStartup",  "GetEncoderListSize", "AllocateEncoderList", "GetImageEncoders",
      "FreeEncoderList", "CreateBitmap",       "DeleteBitmap",        bufferBytes,
      "CreateBitmap",    "TakeBitmapStatus",   "CreateTemporaryFile"};
  struct Case {
    const char* what;
    std::u16string folder;
    FrameSaveOutcome outcome;
    std::vector<std::string> rest;
  };
  const Case cases[] = {
      {"saved",
       outputDirectory,
       {},
       // Wine 8 knows no rename with POSIX semantics, so the plain one
       // follows; Windows 10 from version 1607 on NTFS takes the first.
       {"Save", "DeleteBitmap", "LastingObstacleAt", "Rename POSIX", "Rename plain", "Close",
        "GlobalFree", "GdiplusShutdown"}},
      // CreateFileW's own error code.
      {"no folder",
       InOutput(u"missing"),
       {FrameSaveResult::temporaryFileNotCreated, ERROR_PATH_NOT_FOUND},
       {"DeleteBitmap", "GlobalFree", "GdiplusShutdown"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FrameWriterPlatform& recorded = RecordCallsTo(GdiplusFrameWriterPlatform());
    const std::u16string path = c.folder + u"\\" + kWrappedFrameName;
    EXPECT_EQ(SavePngFrameWith(recorded, frame.data(), kWidth, kHeight, path.c_str(), kDivide),
              c.outcome);
    std::vector<std::string> calls = upToTheSave;
    calls.insert(calls.end(), c.rest.begin(), c.rest.end());
    EXPECT_EQ(RecordedCalls(), calls);
    EXPECT_EQ(RecordedLeftovers(), "");
    const std::vector<std::u16string> names = NamesIn(c.folder);
    EXPECT_EQ(std::count(names.begin(), names.end(), kWrappedFrameName),
              c.outcome.result == FrameSaveResult::saved ? 1 : 0);
    for (const std::u16string& name : names) {
      EXPECT_FALSE(name.starts_with(u"~Pevrosa-")) << "a temporary file is left";
    }
  }
  EXPECT_EQ(GetFileAttributesW(Wide(InOutput(u"missing"))), INVALID_FILE_ATTRIBUTES);
}

// The writer has no test of its own for an empty frame: it ends as the
// platform's empty allocation or GDI+'s refusal of an empty bitmap decides.
TEST_F(FrameWriterGdiplusTest, EmptyFrameWritesNothing) {
  const std::vector<std::uint16_t> frame = TestFrame();
  const std::u16string path = InOutput(u"empty.png");
  EXPECT_THAT(
      SavePngFrameWith(Recorded(), frame.data(), 0, kHeight, path.c_str(), kDivide).result,
      ::testing::AnyOf(FrameSaveResult::bufferNotAllocated, FrameSaveResult::bitmapNotCreated));
  EXPECT_EQ(GetFileAttributesW(Wide(path)), INVALID_FILE_ATTRIBUTES);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // ctest lists the cases without a folder, and runs each with one.
  if (argc != 2 && !GTEST_FLAG_GET(list_tests)) {
    std::fprintf(stderr, "usage: %s <output directory, Windows form>\n", argv[0]);
    return 2;
  }
  // The directory lies in the build tree, whose path is ASCII.
  for (const char* c = argc == 2 ? argv[1] : ""; *c != '\0'; ++c) {
    if (static_cast<unsigned char>(*c) > 0x7F) {
      std::fprintf(stderr, "the output directory must be an ASCII path\n");
      return 2;
    }
    outputDirectory.push_back(static_cast<char16_t>(*c));
  }
  return RUN_ALL_TESTS();
}
