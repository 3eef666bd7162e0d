#include "host/core/FrameFailure.h"

#include <gtest/gtest.h>

#include <string>

#include "host/core/MessageText.h"
#include "naming/FrameNameReason.h"

namespace {

const std::u16string kSavePath = u"D:\\seq\\shot.png";

std::string Narrow(const std::u16string& text) { return Utf8(text); }

FailedExportFacts FactsOf(std::uint32_t systemError, std::u16string numberFormat = u"_%05d",
                          std::u16string savePath = kSavePath) {
  FailedExportFacts facts;
  facts.savePath = std::move(savePath);
  facts.numberFormat = std::move(numberFormat);
  facts.frameCount = 48;
  facts.systemError = systemError;
  facts.systemText = u"the system's words (error " + DecimalText(systemError) + u")";
  facts.firstFrameWithoutFile = 3;
  facts.folderWasThere = true;
  return facts;
}

TEST(FrameFailure, EachCodeTheHostTellsApartHasItsCause) {
  struct Case {
    std::uint32_t code;
    std::string_view token;
    std::u16string_view reason;  // a part of it
  };
  const Case cases[] = {
      {0, "none_found", u"left no error code"},
      {5, "access_denied", u"denied the plug-in access"},
      {8, "out_of_memory", u"memory"},
      {29, "save_failed", u"no system call said why"},
      {32, "held_open", u"another program holds"},
      {80, "temporary_names_taken", u"every temporary name"},
      {112, "disk_full", u"the drive is full"},
      {336, "folder_at_name", u"a folder has the frame's name"},
      {1168, "no_png_encoder", u"no PNG encoder"},
      {6009, "read_only_file_at_name", u"a read-only file has the frame's name"},
      // Any other code: the system's own words.
      {1117, "system_error", u"the system's words (error 1117)"},
      // A naming code for names that naming allows: the system's words too.
      {123, "system_error", u"the system's words (error 123)"},
  };
  for (const Case& c : cases) {
    const FrameFailure failure = DiagnoseFailedExport(FactsOf(c.code));
    EXPECT_EQ(FrameFailureCauseToken(failure), c.token) << c.code;
    EXPECT_NE(failure.reason.find(c.reason), std::u16string::npos)
        << c.code << ": " << Narrow(failure.reason);
    EXPECT_EQ(failure.systemError, c.code);
    EXPECT_EQ(failure.frame, 3) << c.code;
    EXPECT_EQ(failure.path, u"D:\\seq\\shot_00003.png") << c.code;
  }
}

TEST(FrameFailure, APathNotFoundIsToldByTheFolderBeforeAndAfter) {
  struct Case {
    bool wasThere, isThere;
    std::string_view token;
    std::u16string_view reason;
  };
  const Case cases[] = {
      {true, false, "folder_gone", u"the save folder D:\\seq\\ is gone"},
      {false, false, "missing_folder", u"there is no folder D:\\seq\\"},
      {true, true, "path_not_found", u"though the save folder is there"},
  };
  EXPECT_TRUE(DiskQuestionsOf(CauseOfSystemError(3)).folder);
  for (const Case& c : cases) {
    FailedExportFacts facts = FactsOf(3);
    facts.folderWasThere = c.wasThere;
    facts.folderIsThere = c.isThere;
    const FrameFailure failure = DiagnoseFailedExport(facts);
    EXPECT_EQ(FrameFailureCauseToken(failure), c.token);
    EXPECT_NE(failure.reason.find(c.reason), std::u16string::npos) << Narrow(failure.reason);
    EXPECT_NE(failure.reason.find(u"(error 3)"), std::u16string::npos);
  }
}

TEST(FrameFailure, AFullDiskSaysItsFreeSpace) {
  EXPECT_TRUE(DiskQuestionsOf(CauseOfSystemError(112)).freeSpace);
  EXPECT_FALSE(DiskQuestionsOf(CauseOfSystemError(32)).freeSpace);
  FailedExportFacts facts = FactsOf(112);
  facts.freeBytes = 12 * 1024;
  facts.frameBytes = 60 * 1024;
  facts.frameBytesIsWritten = true;
  EXPECT_NE(DiagnoseFailedExport(facts).reason.find(
                u"the drive has 12.0 KiB free, less than the largest frame this export wrote "
                u"(60.0 KiB)"),
            std::u16string::npos);
  facts.frameBytesIsWritten = false;
  EXPECT_NE(DiagnoseFailedExport(facts).reason.find(u"less than a frame before compression"),
            std::u16string::npos);
}

TEST(FrameFailure, AccessDeniedAtAFileHeldOpenIsTheHoldersDoing) {
  // A rename over a file that another program holds open without sharing
  // its deletion is refused as "access denied": only the disk tells.
  EXPECT_TRUE(DiskQuestionsOf(CauseOfSystemError(5)).heldOpen);
  EXPECT_FALSE(DiskQuestionsOf(CauseOfSystemError(112)).heldOpen);
  FailedExportFacts facts = FactsOf(5);
  EXPECT_EQ(FrameFailureCauseToken(DiagnoseFailedExport(facts)), "access_denied");
  facts.heldOpen = true;
  const FrameFailure held = DiagnoseFailedExport(facts);
  EXPECT_EQ(FrameFailureCauseToken(held), "held_open");
  EXPECT_NE(held.reason.find(u"another program holds the file"), std::u16string::npos);
  EXPECT_NE(held.reason.find(u"(error 5)"), std::u16string::npos);
}

TEST(FrameFailure, AFrameNotDeliveredIsNamedByItsIndex) {
  FailedExportFacts facts = FactsOf(13);
  facts.firstFrameNotDelivered = 7;
  const FrameFailure failure = DiagnoseFailedExport(facts);
  EXPECT_EQ(FrameFailureCauseToken(failure), "frame_not_delivered");
  EXPECT_EQ(failure.frame, 7);
  EXPECT_EQ(failure.path, u"D:\\seq\\shot_00007.png");
  EXPECT_NE(failure.reason.find(u"no frame for frame 7"), std::u16string::npos);
}

TEST(FrameFailure, NamingsReasonsComeFromNamingItself) {
  struct Case {
    std::u16string savePath;
    std::u16string numberFormat;
    std::uint32_t code;
    FrameNameReason reason;
    int frame;
    std::u16string path;
  };
  const std::u16string longName = u"D:\\" + std::u16string(260, u'a') + u".png";
  const Case cases[] = {
      // Refused for the whole export, whatever code the plug-in left.
      {kSavePath, u"%d\\..\\..\\out", 123, FrameNameReason::componentNotAllowed, 0, u""},
      {kSavePath, u"\\..\\%d", 0, FrameNameReason::componentNotAllowed, 0, u""},
      {kSavePath, u"_%05d:x", 123, FrameNameReason::characterNotAllowed, 0, u""},
      {kSavePath, u"a*b%d", 5, FrameNameReason::characterNotAllowed, 0, u""},
      {kSavePath, u"a|%d", 123, FrameNameReason::characterNotAllowed, 0, u""},
      {kSavePath, u"%d%d", 123, FrameNameReason::refusedNumberFormat, 0, u""},
      {longName, u"_%05d", 206, FrameNameReason::baseNameTooLong, 0, u""},
      // A frame of its own, found by naming the frames with a naming code.
      {u"D:\\seq\\con.png", u"", 123, FrameNameReason::deviceName, 0, u"D:\\seq\\con.png"},
      {kSavePath, u"%0300d", 206, FrameNameReason::numberTextTooLong, 0, u""},
  };
  for (const Case& c : cases) {
    const FrameFailure failure = DiagnoseFailedExport(FactsOf(c.code, c.numberFormat, c.savePath));
    EXPECT_EQ(failure.cause, FrameFailureCause::naming) << Narrow(c.numberFormat);
    EXPECT_EQ(failure.nameReason, c.reason) << Narrow(c.numberFormat);
    EXPECT_EQ(FrameFailureCauseToken(failure), FrameNameReasonToken(c.reason));
    EXPECT_NE(failure.reason.find(FrameNameReasonText(c.reason)), std::u16string::npos);
    EXPECT_EQ(failure.frame, c.frame);
    EXPECT_EQ(failure.path, c.path);
  }
  // The format is quoted as the user typed it.
  EXPECT_EQ(DiagnoseFailedExport(FactsOf(123, u"a|%d")).reason.rfind(u"\"a|%d\": ", 0), 0u);
}

TEST(FrameFailure, TheTextNamesTheFirstFrameWithoutItsFileAndTheFramesHandedOut) {
  FailedExportFacts facts = FactsOf(3);
  facts.firstFrameWithoutFile = 0;
  const FrameFailure gone = DiagnoseFailedExport(facts);
  EXPECT_EQ(FrameFailureText(gone, 48, 203),
            u"failed: the save folder D:\\seq\\ is gone: it was there when the export began (the "
            u"system's words (error 3)); frame 0 of 48, D:\\seq\\shot_00000.png, is the first "
            u"without a file of this export, and the host handed 203 frames to the plug-in");
  FrameFailure everyFrame = gone;
  everyFrame.frame = -1;
  everyFrame.path.clear();
  everyFrame.reason = u"why";
  EXPECT_EQ(FrameFailureText(everyFrame, 48, 1),
            u"failed: why; the host handed 1 frame to the plug-in");
}

}  // namespace
