// A frame's temporary file is named from the system's random numbers,
// drawn anew for every name, so that no other program can make the next
// names first; a name that is taken all the same is passed over for the
// next draw, as CREATE_NEW refuses it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encode/FrameWriter.h"
#include "tests/support/ExportRun.h"
#include "tests/support/FakeFrameWriter.h"
#include "tests/support/PrintFrameSaveResult.h"
#include "tests/support/SavePngFrameWith.h"
#include "tests/support/TestFrames.h"

namespace {

const std::u16string kFolder = u"D:\\seq\\";

std::vector<FrameSaveOutcome> WriteFrames(int frames) {
  FrameWriter writer;
  OpenFrameWriter(&writer, FakeFrameWriterPlatform(), 2, 3);
  std::vector<FrameSaveOutcome> results;
  for (int i = 0; i < frames; ++i) {
    const FrameSaveOutcome result =
        WriteOneFrame(&writer, MakeTestFrame(i, 2, 3).data(), DefaultFramePath(i).c_str(), true);
    results.push_back(result);
  }
  CloseFrameWriter(&writer);
  return results;
}

TEST(TemporaryFileNameTest, EachNameIsDrawnAnewAndATakenOneIsPassedOver) {
  ResetFakeFrameWriter();
  // Another program made a file under the first name drawn.
  FakeFile theirs;
  theirs.pixels = {42};
  fakeWriter.files[kFolder + u"~Pevrosa-0000002a.tmp"] = theirs;
  fakeWriter.randomNumbers = {0x2a, 0x2b, 0xdeadbeef};
  EXPECT_EQ(WriteFrames(2), std::vector<FrameSaveOutcome>(2, FrameSaveOutcome{}));
  EXPECT_EQ(fakeWriter.temporaryPathsTried,
            (std::vector<std::u16string>{kFolder + u"~Pevrosa-0000002a.tmp",
                                         kFolder + u"~Pevrosa-0000002b.tmp",
                                         kFolder + u"~Pevrosa-deadbeef.tmp"}));
  EXPECT_TRUE(fakeWriter.files.at(kFolder + u"~Pevrosa-0000002a.tmp") == theirs);
  EXPECT_EQ(fakeWriter.files.size(), 3u) << DescribeFakeFiles(fakeWriter.files);
  EXPECT_EQ(fakeWriter.openFiles, 0);
}

// Without a random number there is no name: the frame fails, and nothing
// is made. A folder where every name drawn is taken fails the frame after
// 64 draws.
TEST(TemporaryFileNameTest, NoRandomNumberOrOnlyTakenNamesFailTheFrame) {
  const struct {
    const char* what;
    FakeWriterFaults faults;
    FrameSaveOutcome result;
    std::size_t tried;
  } cases[] = {
      // The system gave no code of its own.
      {"no random number",
       {.randomNumberFails = true},
       {FrameSaveResult::temporaryFileNotCreated, kErrorNotEnoughMemory},
       0},
      {"63 names taken", {.namesTakenBeforeCreating = 63}, {}, 64},
      {"64 names taken",
       {.namesTakenBeforeCreating = 64},
       {FrameSaveResult::temporaryFileNotCreated, kErrorFileExists},
       64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetFakeFrameWriter();
    fakeWriter.faults = c.faults;
    EXPECT_EQ(WriteFrames(1), std::vector<FrameSaveOutcome>{c.result});
    EXPECT_EQ(fakeWriter.temporaryPathsTried.size(), c.tried);
    EXPECT_EQ(fakeWriter.files.size(), c.result.result == FrameSaveResult::saved ? 1u : 0u);
    EXPECT_EQ(FakeWriterLeftovers(), "");
  }
}

}  // namespace
