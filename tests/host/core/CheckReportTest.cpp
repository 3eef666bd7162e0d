#include "host/core/CheckReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/HostArguments.h"
#include "host/core/MessageText.h"

namespace {

CheckReport UnderWine() {
  CheckReport report;
  report.identity = {u"Z:\\p\\Pevrosa.auo2", u"Pevrosa", u"Pevrosa v9.9.9 by Olvanek", u"6.1.7601",
                     u"8.0"};
  report.folder = u"Z:\\tmp\\check\\";
  report.fileSystem = u"NTFS";
  report.volume = u"Z:\\";
  report.driveType = u"fixed";
  report.rename = {u"plain", u"FileRenameInfoEx on a scratch file here: Invalid parameter."};
  report.flush = FlushFigures{766436, {0.004, 0.001, 0.010, 0.002}};
  report.cases = {
      {CheckCaseId::heldSharingDelete, CheckVerdict::notApplicableUnderWine, u"it failed"},
      {CheckCaseId::readOnly, CheckVerdict::holds, u"frame 2 in the way"},
  };
  return report;
}

TEST(CheckReport, MedianAndWorst) {
  EXPECT_EQ(MedianOf({}), 0);
  EXPECT_EQ(MedianOf({3, 1, 2}), 2);
  EXPECT_EQ(MedianOf({4, 1, 3, 2}), 2.5);
  EXPECT_EQ(WorstOf({}), 0);
  EXPECT_EQ(WorstOf({0.2, 0.9, 0.1}), 0.9);
}

TEST(CheckReport, ExitsZeroOnlyWhenNothingThatAppliesFails) {
  CheckReport report = UnderWine();
  EXPECT_TRUE(EverythingThatAppliesHolds(report));
  report.cases.push_back({CheckCaseId::longPath, CheckVerdict::notApplicableHere, u""});
  EXPECT_TRUE(EverythingThatAppliesHolds(report));
  report.cases.push_back({CheckCaseId::loadCycles, CheckVerdict::doesNotHold, u""});
  EXPECT_FALSE(EverythingThatAppliesHolds(report));
}

TEST(CheckReport, ProseAndJsonTellTheSameVerdicts) {
  const CheckReport report = UnderWine();
  EXPECT_EQ(Utf8(FormatCheckProse(report)),
            "Plug-in:      Pevrosa v9.9.9 by Olvanek\n"
            "Windows:      6.1.7601 (Wine 8.0)\n"
            "Folder:       Z:\\tmp\\check\\\n"
            "File system:  NTFS, fixed drive (volume Z:\\)\n"
            "Rename:       plain: FileRenameInfoEx on a scratch file here: Invalid parameter.\n"
            "Flush:        median 3.00 ms, worst 10.00 ms over 4 frames of 766436 bytes\n"
            "held-sharing-delete: not applicable under Wine\n"
            "read-only: holds\n"
            "Everything that applies here holds.\n");
  EXPECT_EQ(
      FormatCheckJson(report),
      SummaryJsonObject("check", 0, report.identity).text +
          ",\n"
          "  \"folder\": \"Z:\\\\tmp\\\\check\\\\\",\n"
          "  \"file_system\": {\n"
          "    \"name\": \"NTFS\",\n"
          "    \"volume\": \"Z:\\\\\",\n"
          "    \"drive_type\": \"fixed\"\n"
          "  },\n"
          "  \"rename\": {\n"
          "    \"taken\": \"plain\",\n"
          "    \"evidence\": \"FileRenameInfoEx on a scratch file here: Invalid parameter.\"\n"
          "  },\n"
          "  \"flush\": {\n"
          "    \"frames\": 4,\n"
          "    \"file_bytes\": 766436,\n"
          "    \"median_seconds\": 0.003000,\n"
          "    \"worst_seconds\": 0.010000\n"
          "  },\n"
          "  \"cases\": [\n"
          "    {\n"
          "      \"name\": \"held-sharing-delete\",\n"
          "      \"behaviour\": \"An earlier frame held open by another program sharing "
          "read and delete is replaced at once\",\n"
          "      \"verdict\": \"not_applicable_under_wine\",\n"
          "      \"verdict_text\": \"not applicable under Wine\",\n"
          "      \"answer\": \"it failed\"\n"
          "    },\n"
          "    {\n"
          "      \"name\": \"read-only\",\n"
          "      \"behaviour\": \"A read-only earlier frame is refused, the earlier files "
          "stay intact and nothing is left\",\n"
          "      \"verdict\": \"holds\",\n"
          "      \"verdict_text\": \"holds\",\n"
          "      \"answer\": \"frame 2 in the way\"\n"
          "    }\n"
          "  ],\n"
          "  \"all_hold\": true,\n"
          "  \"interrupted\": false,\n"
          "  \"interrupted_in\": null,\n"
          "  \"interrupted_by\": null,\n"
          "  \"interrupted_by_text\": null\n"
          "}\n");
}

TEST(CheckReport, WhatWasNotMeasuredIsNullAndAFailureIsSaidSo) {
  CheckReport report = UnderWine();
  report.flush.reset();
  report.identity.wineVersion.reset();
  report.fileSystem.clear();
  report.volume.clear();
  report.cases = {{CheckCaseId::loadCycles, CheckVerdict::doesNotHold, u"grew"}};
  const std::string prose = Utf8(FormatCheckProse(report));
  EXPECT_EQ(prose.find("Flush:"), std::string::npos);
  EXPECT_NE(prose.find("File system:  not named by the volume, fixed drive\n"), std::string::npos);
  EXPECT_NE(prose.find("\nload-cycles: does not hold: grew\n"
                       "Something that applies here does not hold: please send us this output and "
                       "the JSON summary.\n"),
            std::string::npos)
      << prose;
  const std::string json = FormatCheckJson(report);
  EXPECT_NE(json.find("\"wine_version\": null,"), std::string::npos);
  EXPECT_NE(json.find("\"name\": null,"), std::string::npos);
  EXPECT_NE(json.find("\"flush\": null,"), std::string::npos);
  EXPECT_NE(json.find("\"all_hold\": false,\n"), std::string::npos);
}

// A case that could not be tried is no failure, and no success either
// when it is the only kind there is.
TEST(CheckReport, CasesThatCouldNotTryCountNeitherWay) {
  const CheckCaseResult full =
      CouldNotTry(CheckCaseId::killedExport, u"making room for 25.0 MiB of frames",
                  u"There is not enough space on the disk. (error 112)");
  const CheckCaseResult holds{CheckCaseId::readOnly, CheckVerdict::holds, u"frame 2 in the way"};
  const CheckCaseResult fails{CheckCaseId::longPath, CheckVerdict::doesNotHold, u"it failed"};
  const CheckCaseResult wine{CheckCaseId::heldSharingDelete, CheckVerdict::notApplicableUnderWine,
                             u"no such rename"};
  struct Case {
    std::vector<CheckCaseResult> cases;
    int status;
    const char* last;
  };
  const Case cases[] = {
      {{holds, full},
       kExitSuccess,
       "Everything that could be tried here holds; 1 case could not try.\n"},
      {{wine, full},
       kExitSuccess,
       "Everything that could be tried here holds; 1 case could not try.\n"},
      {{full, full}, kExitOtherFailure, "No case could be tried here, for the reasons above.\n"},
      {{full, fails},
       kExitPluginFailed,
       "Something that applies here does not hold: please send us this output and the JSON "
       "summary.\n"},
      {{holds, wine}, kExitSuccess, "Everything that applies here holds.\n"},
  };
  for (const Case& c : cases) {
    CheckReport report = UnderWine();
    report.cases = c.cases;
    EXPECT_EQ(CheckExitStatus(report), c.status) << c.last;
    const std::string prose = Utf8(FormatCheckProse(report));
    EXPECT_TRUE(prose.ends_with(c.last)) << prose;
    // The system's reason is in the line, and the token in the JSON.
    if (c.cases.back().verdict == CheckVerdict::couldNotTry) {
      EXPECT_NE(prose.find("\nkilled-export: could not try: There is not enough space on the disk. "
                           "(error 112), making room for...\n"),
                std::string::npos)
          << prose;
      EXPECT_NE(FormatCheckJson(report).find("\"verdict\": \"could_not_try\",\n"
                                             "      \"verdict_text\": \"could not try\",\n"),
                std::string::npos);
    }
  }
  CheckReport interrupted = UnderWine();
  interrupted.interrupted = Interruption{u"read-only", InterruptCause::ctrlC};
  EXPECT_EQ(CheckExitStatus(interrupted), kExitInterrupted);
}

// Every line fits a console but the folder's, cut where it must be, and
// never between the halves of a character; the JSON keeps it whole.
TEST(CheckReport, LinesFitAConsoleAndTheJsonKeepsTheirWhole) {
  CheckReport report = UnderWine();
  const std::u16string longAnswer =
      u"frame 2 in the way: the export failed in 0.031 s; frames 0-1 this export's, 2-5 neither "
      u"this export's nor the earlier files; 2 other files left: \U0001F600\U0001F600";
  report.rename.evidence = std::u16string(150, u'e');
  report.flushNotMeasured = u"There is not enough space on the disk. (error 112)";
  report.flush.reset();
  report.folder = u"Z:\\" + std::u16string(200, u'l') + u"\\";
  for (std::size_t cut = 0; cut < 4; ++cut) {
    report.cases = {
        {CheckCaseId::readOnly, CheckVerdict::doesNotHold, std::u16string(cut, u'x') + longAnswer}};
    const std::u16string prose = FormatCheckProse(report);
    for (std::size_t start = 0, end; start < prose.size(); start = end + 1) {
      end = prose.find(u'\n', start);
      const std::u16string line = prose.substr(start, end - start);
      if (line.starts_with(u"Folder:")) continue;
      EXPECT_LE(line.size(), kCheckLineWidth) << Utf8(line);
      EXPECT_FALSE(line.size() > 3 && line[line.size() - 4] >= 0xD800 &&
                   line[line.size() - 4] <= 0xDBFF)
          << Utf8(line);
    }
    EXPECT_NE(Utf8(prose).find("Flush:        not measured: There is not enough space"),
              std::string::npos);
    EXPECT_NE(FormatCheckJson(report).find(Utf8(longAnswer)), std::string::npos);
  }
}

TEST(CheckReport, AnInterruptedCheckComesToNoConclusion) {
  CheckReport report = UnderWine();
  report.interrupted = Interruption{u"killed-export", InterruptCause::ctrlBreak};
  const std::string prose = Utf8(FormatCheckProse(report));
  EXPECT_EQ(prose.find("applies here"), std::string::npos) << prose;
  EXPECT_NE(prose.find("\nread-only: holds"), std::string::npos) << prose;
  const std::string json = FormatCheckJson(report);
  EXPECT_TRUE(json.starts_with(SummaryJsonObject("check", kExitInterrupted, report.identity).text))
      << json;
  EXPECT_NE(json.find("  \"all_hold\": null,\n"
                      "  \"interrupted\": true,\n"
                      "  \"interrupted_in\": \"killed-export\",\n"
                      "  \"interrupted_by\": \"ctrl_break\",\n"
                      "  \"interrupted_by_text\": \"Ctrl+Break\"\n"),
            std::string::npos)
      << json;
}

}  // namespace
