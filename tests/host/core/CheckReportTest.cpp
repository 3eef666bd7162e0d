#include "host/core/CheckReport.h"

#include <gtest/gtest.h>

#include <string>

#include "PevrosaVersion.h"
#include "host/core/MessageText.h"

namespace {

CheckReport UnderWine() {
  CheckReport report;
  report.plugin = u"Pevrosa v9.9.9 by Olvanek";
  report.windowsVersion = u"6.1.7601";
  report.wineVersion = u"8.0";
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
            "held-sharing-delete: not applicable under Wine. An earlier frame held open by "
            "another program sharing read and delete is replaced at once: it failed.\n"
            "read-only: holds. A read-only earlier frame is refused, the earlier files stay "
            "intact and nothing is left: frame 2 in the way.\n"
            "Everything that applies here holds.\n");
  EXPECT_EQ(
      FormatCheckJson(report),
      std::string("{\n  \"host_version\": \"") + PEVROSA_VERSION_TEXT +
          "\",\n"
          "  \"plugin\": \"Pevrosa v9.9.9 by Olvanek\",\n"
          "  \"windows_version\": \"6.1.7601\",\n"
          "  \"wine_version\": \"8.0\",\n"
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
          "    \"bytes_each\": 766436,\n"
          "    \"median_seconds\": 0.003000,\n"
          "    \"worst_seconds\": 0.010000\n"
          "  },\n"
          "  \"cases\": [\n"
          "    {\n"
          "      \"name\": \"held-sharing-delete\",\n"
          "      \"behaviour\": \"An earlier frame held open by another program sharing "
          "read and delete is replaced at once\",\n"
          "      \"verdict\": \"not applicable under Wine\",\n"
          "      \"answer\": \"it failed\"\n"
          "    },\n"
          "    {\n"
          "      \"name\": \"read-only\",\n"
          "      \"behaviour\": \"A read-only earlier frame is refused, the earlier files "
          "stay intact and nothing is left\",\n"
          "      \"verdict\": \"holds\",\n"
          "      \"answer\": \"frame 2 in the way\"\n"
          "    }\n"
          "  ],\n"
          "  \"all_hold\": true,\n"
          "  \"interrupted\": false,\n"
          "  \"interrupted_in\": null\n"
          "}\n");
}

TEST(CheckReport, WhatWasNotMeasuredIsNullAndAFailureIsSaidSo) {
  CheckReport report = UnderWine();
  report.flush.reset();
  report.wineVersion.reset();
  report.fileSystem.clear();
  report.volume.clear();
  report.cases = {{CheckCaseId::loadCycles, CheckVerdict::doesNotHold, u"grew"}};
  const std::string prose = Utf8(FormatCheckProse(report));
  EXPECT_EQ(prose.find("Flush:"), std::string::npos);
  EXPECT_NE(prose.find("File system:  not named by the volume, fixed drive\n"), std::string::npos);
  EXPECT_NE(prose.find("\nSomething that applies here does not hold: please send us this "
                       "output.\n"),
            std::string::npos);
  const std::string json = FormatCheckJson(report);
  EXPECT_NE(json.find("\"wine_version\": null,"), std::string::npos);
  EXPECT_NE(json.find("\"name\": null,"), std::string::npos);
  EXPECT_NE(json.find("\"flush\": null,"), std::string::npos);
  EXPECT_NE(json.find("\"all_hold\": false,\n"), std::string::npos);
}

TEST(CheckReport, AnInterruptedCheckComesToNoConclusion) {
  CheckReport report = UnderWine();
  report.interrupted = Interruption{u"killed-export", InterruptCause::ctrlBreak};
  const std::string prose = Utf8(FormatCheckProse(report));
  EXPECT_EQ(prose.find("applies here"), std::string::npos) << prose;
  EXPECT_NE(prose.find("\nread-only: holds"), std::string::npos) << prose;
  const std::string json = FormatCheckJson(report);
  EXPECT_NE(json.find("  \"all_hold\": null,\n"
                      "  \"interrupted\": true,\n"
                      "  \"interrupted_in\": \"killed-export\"\n"),
            std::string::npos)
      << json;
}

}  // namespace
