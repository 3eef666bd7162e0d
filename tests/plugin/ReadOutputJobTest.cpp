// The host's record is read once: a host that changes it during the export
// changes nothing of the export, and the buffers sized from the first
// reading are never filled from another. Built with AddressSanitizer, which
// would catch a write past a buffer.
#include "plugin/ReadOutputJob.h"

#include <gtest/gtest.h>

#include <cstring>

#include "export/ExportFrameSequence.h"
#include "tests/support/ExportRun.h"
#include "tests/support/FakeFrameWriter.h"
#include "tests/support/FakeHost.h"

namespace {

void* GetFrameA(int, std::uint32_t) { return nullptr; }
bool IsAbortedA() { return false; }
bool ReportProgressA(int, int) { return false; }

// Every field the export reads is taken from its own place in the record,
// whatever the host keeps in the fields around it.
TEST(ReadOutputJob, TakesEachFieldFromItsPlaceInTheRecord) {
  OutputJob record;
  std::memset(&record, 0xA5, sizeof record);
  static const char16_t savePath[] = u"D:\\seq\\shot.png";
  record.width = 1001;
  record.height = 2002;
  record.frameCount = 3003;
  record.savePath = savePath;
  record.getFrame = GetFrameA;
  record.isAborted = IsAbortedA;
  record.reportProgress = ReportProgressA;
  const ExportSettings settings{};

  const ExportJob job = ReadOutputJob(&record, &settings);
  EXPECT_EQ(job.width, 1001);
  EXPECT_EQ(job.height, 2002);
  EXPECT_EQ(job.frameCount, 3003);
  EXPECT_EQ(job.savePath, savePath);
  EXPECT_EQ(job.getFrame, &GetFrameA);
  EXPECT_EQ(job.isAborted, &IsAbortedA);
  EXPECT_EQ(job.reportProgress, &ReportProgressA);
  EXPECT_EQ(job.settings, &settings);
}

OutputJob record;
char16_t savePathOfRecord[64];

// After the first frame the host enlarges the frame and the count and
// points its record at another path, with the text of the first one
// changed too.
void ChangeTheRecord(int frameIndex) {
  if (frameIndex != 0) return;
  record.width = 4000;
  record.height = 3000;
  record.frameCount = 1000;
  static const char16_t otherPath[] = u"E:\\other\\x.png";
  record.savePath = otherPath;
  savePathOfRecord[0] = u'Q';
}

TEST(ReadOutputJob, AHostThatChangesItsRecordChangesNothing) {
  for (const int cores : {1, 2, 8}) {
    SCOPED_TRACE(testing::Message() << cores << " cores");
    ExportScenario scenario;
    scenario.width = 7;
    scenario.height = 5;
    scenario.frameCount = 12;
    const ExportRun unchanged = RunExportOn(cores, scenario);
    ASSERT_TRUE(unchanged.result);

    ResetFakeFrameWriter();
    ResetFakeHost(7, 5, 12);
    const std::u16string path = u"D:\\seq\\shot.png";
    path.copy(savePathOfRecord, path.size());
    savePathOfRecord[path.size()] = u'\0';
    record = MakeFakeHostRecord(savePathOfRecord);
    fakeHost.onGetFrame = ChangeTheRecord;

    EXPECT_EQ(
        ExportFrameSequence(ReadOutputJob(&record, &fakeHost.settings), MakeFakeMachine(cores)),
        ExportOutcome{});
    EXPECT_EQ(FakeWriterLeftovers(), "");
    EXPECT_EQ(fakeHost.calls, unchanged.hostCalls);
    EXPECT_TRUE(fakeWriter.files == unchanged.files);
  }
}

}  // namespace
