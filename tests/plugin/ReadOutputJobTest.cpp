// The host's record is read once: a host that changes it during the export
// changes nothing of the export, and the buffers sized from the first
// reading are never filled from another. Built with AddressSanitizer, which
// would catch a write past a buffer.
#include "plugin/ReadOutputJob.h"

#include <gtest/gtest.h>

#include "export/ExportFrameSequence.h"
#include "settings/ExportSettings.h"
#include "tests/support/ExportRun.h"
#include "tests/support/FakeFrameWriter.h"
#include "tests/support/FakeHost.h"

namespace {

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
  const ExportSettings settingsBefore = exportSettings;
  for (const int cores : {1, 2, 8}) {
    SCOPED_TRACE(testing::Message() << cores << " cores");
    ExportScenario scenario;
    scenario.width = 7;
    scenario.height = 5;
    scenario.frameCount = 12;
    const ExportRun unchanged = RunExportOn(cores, scenario);
    ASSERT_TRUE(unchanged.result);

    exportSettings = ExportSettings{u"_%05d", 1};
    ResetFakeFrameWriter();
    ResetFakeHost(7, 5, 12);
    const std::u16string path = u"D:\\seq\\shot.png";
    path.copy(savePathOfRecord, path.size());
    savePathOfRecord[path.size()] = u'\0';
    const ExportJob fake = MakeFakeHostJob(savePathOfRecord);
    record = OutputJob{};
    record.width = fake.width;
    record.height = fake.height;
    record.frameCount = fake.frameCount;
    record.savePath = savePathOfRecord;
    record.getFrame = fake.getFrame;
    record.isAborted = fake.isAborted;
    record.reportProgress = fake.reportProgress;
    fakeHost.onGetFrame = ChangeTheRecord;

    EXPECT_TRUE(ExportFrameSequence(ReadOutputJob(&record), MakeFakeMachine(cores)));
    EXPECT_EQ(FakeWriterLeftovers(), "");
    EXPECT_EQ(fakeHost.calls, unchanged.hostCalls);
    EXPECT_TRUE(fakeWriter.files == unchanged.files);
  }
  exportSettings = settingsBefore;
}

}  // namespace
