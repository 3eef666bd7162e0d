// The frame writer as the plug-in ships it, against the fake of GDI+,
// global memory and the file system, which enforces the rules every frame
// must keep (no bitmap without GDI+, no buffer freed under its bitmap, no
// save except into a new temporary file, GDI+ shut down last). Call lists
// are written out only where the order is the behaviour; elsewhere the
// result, the files and what is left over are what matter.
#include "encode/FrameWriter.h"
#include "encode/RenamePauses.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/FakeFrameWriter.h"
#include "tests/support/PrintFrameSaveResult.h"

namespace {

using ::testing::ElementsAreArray;

const char16_t kPath[] = u"D:\\seq\\shot_00001.png";
const std::u16string kFolder = u"D:\\seq\\";

// A converted 2 x 3 frame: distinct words, among them transparent ones.
const std::vector<std::uint32_t> kWords = {0xFFFF0000u, 0xFF00FF00u, 0x80804000u,
                                           0x00FF8000u, 0xFF0000FFu, 0xFF808080u};

// One frame through the writer's steps, as the export takes it: a buffer,
// the converted words in it, the save, the rename, the buffer freed.
FrameSaveOutcome WriteConverted(FrameWriter* writer, const char16_t* path,
                                const std::vector<std::uint32_t>& words = kWords) {
  void* const buffer = AllocateFrameBuffer(*writer, words.size() * 4);
  if (buffer != nullptr) std::memcpy(buffer, words.data(), words.size() * 4);
  TemporaryFrameFile temporary;
  FrameSaveOutcome outcome = SaveFrameToTemporaryFile(*writer, buffer, path, &temporary);
  if (outcome.result == FrameSaveResult::saved) outcome = PutFrameInPlace(writer, &temporary, path);
  if (buffer != nullptr) FreeFrameBuffer(*writer, buffer);
  return outcome;
}

std::vector<std::u16string> Names(const FakeFiles& files) {
  std::vector<std::u16string> names;
  for (const auto& [path, file] : files) names.push_back(path);
  return names;
}

class FrameWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetFakeFrameWriter(); }
  // Whatever the path, nothing acquired may be left over and no rule broken.
  void TearDown() override { EXPECT_EQ(FakeWriterLeftovers(), ""); }
};

// GDI+ is started once, the encoder looked up once and GDI+'s imaging
// readied by one small bitmap before any frame; each frame's bitmap reads
// its buffer, is saved into a new temporary file and deleted before the
// rename and before its buffer is freed; GDI+ is shut down last.
TEST_F(FrameWriterTest, OneStartUpOneLookUpAndOneWarmUpServeEveryFrame) {
  FrameWriter writer;
  OpenFrameWriter(&writer, FakeFrameWriterPlatform(), 2, 3);
  EXPECT_TRUE(CanSaveFramesAtOnce(writer));
  for (const char16_t* path : {u"D:\\seq\\shot_00000.png", u"D:\\seq\\shot_00001.png"}) {
    ASSERT_EQ(WriteConverted(&writer, path), FrameSaveOutcome{});
    EXPECT_EQ(fakeWriter.lastBitmapScan0, fakeWriter.lastBuffer)
        << "the bitmap must read the buffer in place";
  }
  CloseFrameWriter(&writer);

  const std::string temporary = "D:\\seq\\~Pevrosa-*.tmp";
  std::vector<std::string> calls = {
      "GdiplusStartup",
      "GetEncoderListSize",
      "AllocateEncoderList " + std::to_string(FakeEncoderListByteSize(UsualFakeEncoders())),
      "GetImageEncoders",
      "FreeEncoderList",
      "CreateBitmap 1x1 stride 4 format 0x26200A",
      "DeleteBitmap"};
  for (const char* name : {"D:\\seq\\shot_00000.png", "D:\\seq\\shot_00001.png"}) {
    calls.insert(
        calls.end(),
        {"GlobalAlloc 24", "CreateBitmap 2x3 stride 8 format 0x26200A", "TakeBitmapStatus",
         "CreateTemporaryFile " + temporary, "Save " + temporary, "DeleteBitmap",
         "Rename POSIX " + temporary + " -> " + name, std::string("Close ") + name, "GlobalFree"});
  }
  calls.push_back("GdiplusShutdown");
  EXPECT_THAT(fakeWriter.calls, ElementsAreArray(calls));
  EXPECT_EQ(fakeWriter.shutdownToken, kFakeGdiplusToken);
  EXPECT_EQ(fakeWriter.lastSavedEncoderId, 4u) << "the PNG encoder";
  EXPECT_EQ(fakeWriter.files.at(kPath).pixels, kWords);
  EXPECT_EQ(KeptRename(writer), RenameChoice::posix);
}

struct FaultCase {
  const char* name;
  FakeWriterFaults faults;
  std::vector<FakeEncoder> encoders;
  FrameSaveOutcome outcome;  // the result, with the code that Windows or the writer gives
  bool framesAtOnce;         // GDI+ and its encoder were there from the start
  int encoderLookups;        // one not found at the start is looked for again
};

TEST_F(FrameWriterTest, EachFaultEndsInItsResultWithNothingLeftOver) {
  const std::vector<FakeEncoder> noPng = {{u"image/bmp", 1}, {u"image/jpeg", 2}};
  const std::vector<FakeEncoder>& usual = UsualFakeEncoders();
  const FaultCase cases[] = {
      {"saved", {}, usual, {}, true, 1},
      {"no frame buffer",
       {.frameBufferFails = true},
       usual,
       {FrameSaveResult::bufferNotAllocated, kErrorNotEnoughMemory},
       true,
       1},
      {"no memory for the bitmap object",
       {.bitmapObjectFails = true},
       usual,
       {FrameSaveResult::bitmapNotCreated, kErrorNotEnoughMemory},
       true,
       1},
      {"bitmap creation refused",
       {.bitmapStatus = 3},
       usual,
       {FrameSaveResult::bitmapNotCreated, kErrorNotEnoughMemory},
       true,
       1},
      // No usable token: GDI+ is neither used nor shut down.
      {"start-up failed",
       {.startupFails = true},
       usual,
       {FrameSaveResult::bitmapNotCreated, kErrorNotEnoughMemory},
       false,
       0},
      {"empty encoder list", {}, {}, {FrameSaveResult::encoderNotFound, kErrorNotFound}, false, 2},
      {"no PNG encoder", {}, noPng, {FrameSaveResult::encoderNotFound, kErrorNotFound}, false, 2},
      {"encoder list not allocated",
       {.encoderListAllocationFails = true},
       usual,
       {FrameSaveResult::encoderNotFound, kErrorNotFound},
       false,
       2},
      // The block was never filled, so it must not be walked.
      {"encoder list query failed",
       {.encoderListStatus = 1},
       usual,
       {FrameSaveResult::encoderNotFound, kErrorNotFound},
       false,
       2},
      // What a failed save wrote goes with its temporary file. GDI+
      // failing of itself leaves no system error: the writer's write fault.
      {"GDI+ failed the save",
       {.saveStatus = 10},
       usual,
       {FrameSaveResult::saveFailed, kErrorWriteFault},
       true,
       1},
      {"a write failed",
       {.saveFailsForFrames = {FrameNumberOfPixels(kWords)}},
       usual,
       {FrameSaveResult::saveFailed, kFakeErrorIoDevice},
       true,
       1},
      {"disk full part way",
       {.diskBytes = 10},
       usual,
       {FrameSaveResult::saveFailed, kFakeErrorDiskFull},
       true,
       1},
      {"no temporary file can be made",
       {.createNewFileFails = true},
       usual,
       {FrameSaveResult::temporaryFileNotCreated, kFakeErrorPathNotFound},
       true,
       1},
      {"temporary names taken by other files", {.namesTakenBeforeCreating = 2}, usual, {}, true, 1},
      {"the rename over the frame's name fails",
       {.renameFailsOnto = {kPath}},
       usual,
       {FrameSaveResult::renameRefused, kFakeErrorPathNotFound},
       true,
       1},
      {"the system knows no rename with POSIX semantics",
       {.posixRenameUnsupported = true},
       usual,
       {},
       true,
       1},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetFakeFrameWriter();
    fakeWriter.faults = c.faults;
    fakeWriter.encoders = c.encoders;
    FrameWriter writer;
    OpenFrameWriter(&writer, FakeFrameWriterPlatform(), 2, 3);
    EXPECT_EQ(CanSaveFramesAtOnce(writer), c.framesAtOnce);
    EXPECT_EQ(WriteConverted(&writer, kPath), c.outcome);
    CloseFrameWriter(&writer);
    EXPECT_EQ(FakeWriterLeftovers(), "");
    const bool saved = c.outcome.result == FrameSaveResult::saved;
    EXPECT_EQ(Names(fakeWriter.files),
              saved ? std::vector<std::u16string>{kPath} : std::vector<std::u16string>{});
    if (saved) {
      EXPECT_EQ(fakeWriter.files.at(kPath).pixels, kWords);
    }
    EXPECT_EQ(fakeWriter.shutdownToken, c.faults.startupFails ? 0 : kFakeGdiplusToken);
    EXPECT_EQ(CallsStartingWith("GetEncoderListSize"), c.encoderLookups);
  }
}

// A rename refused for a moment is tried again after each pause of the
// table, with POSIX semantics alone once a frame has been put in place so.
TEST_F(FrameWriterTest, ARefusedRenameIsTriedAgainAfterEachPause) {
  FrameWriter writer;
  OpenFrameWriter(&writer, FakeFrameWriterPlatform(), 2, 3);
  ASSERT_EQ(WriteConverted(&writer, u"D:\\seq\\shot_00000.png"), FrameSaveOutcome{});
  fakeWriter.faults.renameRefusalsOnto = {{kPath, 2}};
  const std::size_t before = fakeWriter.calls.size();
  EXPECT_EQ(WriteConverted(&writer, kPath), FrameSaveOutcome{});
  CloseFrameWriter(&writer);
  const std::string rename = "Rename POSIX D:\\seq\\~Pevrosa-*.tmp -> D:\\seq\\shot_00001.png";
  const std::vector<std::string> renames(fakeWriter.calls.begin() + before + 6,
                                         fakeWriter.calls.end() - 2);
  const auto pause = [](int index) {
    return "Pause " + std::to_string(kRenamePausesMilliseconds[index]);
  };
  const std::vector<std::string> expected = {rename,   pause(0), rename,
                                             pause(1), rename,   "Close D:\\seq\\shot_00001.png"};
  EXPECT_EQ(renames, expected);
}

// Refused for longer than the pauses last, the frame fails with the last
// refusal's code; a folder or a read-only file at the name fails it at
// once, without a rename, with the writer's own code for each: Windows
// would refuse one for good (access denied, which would not tell them from
// a held file), and Wine would replace the read-only file. The earlier
// file stays as it was.
TEST_F(FrameWriterTest, RenameRefusedForLongOrForGoodFailsTheFrame) {
  FakeFile folder;
  folder.isFolder = true;
  FakeFile readOnly;
  readOnly.readOnly = true;
  FakeFile earlier;
  earlier.pixels = {7};
  const std::vector<int> allPauses(kRenamePausesMilliseconds.begin(),
                                   kRenamePausesMilliseconds.end());
  const int tries = static_cast<int>(allPauses.size()) + 1;
  const struct {
    const char* what;
    int refusals;
    FakeFile before;
    FrameSaveOutcome outcome;
    std::vector<int> pauses;
    int renames;
  } cases[] = {
      {"refused until the last try", tries - 1, earlier, {}, allPauses, tries},
      {"refused on every try",
       tries,
       earlier,
       {FrameSaveResult::renameRefused, kFakeErrorAccessDenied},
       allPauses,
       tries},
      {"a folder at the name",
       0,
       folder,
       {FrameSaveResult::obstacleAtName, kErrorDirectoryNotSupported},
       {},
       0},
      {"a read-only file at the name",
       0,
       readOnly,
       {FrameSaveResult::obstacleAtName, kErrorFileReadOnly},
       {},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetFakeFrameWriter();
    FrameWriter writer;
    OpenFrameWriter(&writer, FakeFrameWriterPlatform(), 2, 3);
    ASSERT_EQ(WriteConverted(&writer, u"D:\\seq\\shot_00000.png"), FrameSaveOutcome{});
    fakeWriter.files[kPath] = c.before;
    fakeWriter.faults.renameRefusalsOnto = {{kPath, c.refusals}};
    const int renamesBefore = CallsStartingWith("Rename");
    EXPECT_EQ(WriteConverted(&writer, kPath), c.outcome);
    CloseFrameWriter(&writer);
    EXPECT_EQ(fakeWriter.pauses, c.pauses);
    EXPECT_EQ(CallsStartingWith("Rename POSIX") - renamesBefore, c.renames);
    EXPECT_EQ(CallsStartingWith("Rename plain"), 0);
    if (c.outcome.result == FrameSaveResult::saved) {
      EXPECT_EQ(fakeWriter.files.at(kPath).pixels, kWords);
    } else {
      EXPECT_TRUE(fakeWriter.files.at(kPath) == c.before) << "the earlier file must stay as it was";
    }
    EXPECT_EQ(FakeWriterLeftovers(), "");
  }
}

// The buffer's byte count is width x height x 4 as a 32-bit signed count.
TEST(ArgbFrameByteCountTest, IsTheProductWhereItFitsA32BitSignedCount) {
  const struct {
    int width;
    int height;
    bool fits;
    std::size_t bytes;
  } cases[] = {
      {2, 3, true, 24},         {536870911, 1, true, 2147483644},  // the largest count
      {536870912, 1, false, 0},                                    // 2^31 bytes, one past it
      {65536, 65536, false, 0},  // 2^34, which a 32-bit product would wrap to 0
      {46341, 46341, false, 0},  // width x height overflows
      {-2, 3, false, 0},        {2, -3, false, 0},
      {INT_MIN, 1, false, 0},   {-2, -3, true, 24},  // a positive product; GDI+ refuses the bitmap
      {0, 3, true, 0},          {2147483647, 0, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    std::size_t bytes = 0;
    EXPECT_EQ(ArgbFrameByteCount(c.width, c.height, &bytes), c.fits);
    if (c.fits) {
      EXPECT_EQ(bytes, c.bytes);
    }
  }
}

// The writer makes no test of its own for an empty or negative frame: the
// bitmap is asked for as the sizes give it, with the stride a 32-bit
// product gives, and GDI+ refuses it.
TEST_F(FrameWriterTest, AnEmptyOrNegativeFrameEndsAsGdiplusRefusesItsBitmap) {
  const struct {
    int width;
    int height;
    std::size_t bytes;
    const char* bitmap;
  } cases[] = {
      {0, 3, 0, "CreateBitmap 0x3 stride 0 format 0x26200A"},
      {2147483647, 0, 0, "CreateBitmap 2147483647x0 stride -4 format 0x26200A"},
      {-2, -3, 24, "CreateBitmap -2x-3 stride -8 format 0x26200A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bitmap);
    ResetFakeFrameWriter();
    FrameWriter writer;
    OpenFrameWriter(&writer, FakeFrameWriterPlatform(), c.width, c.height);
    void* const buffer = AllocateFrameBuffer(writer, c.bytes);
    TemporaryFrameFile temporary;
    EXPECT_EQ(SaveFrameToTemporaryFile(writer, buffer, kPath, &temporary),
              (FrameSaveOutcome{FrameSaveResult::bitmapNotCreated, kErrorNotEnoughMemory}));
    FreeFrameBuffer(writer, buffer);
    CloseFrameWriter(&writer);
    EXPECT_EQ(CallsStartingWith(c.bitmap), 1);
    EXPECT_TRUE(fakeWriter.files.empty());
  }
}

}  // namespace
