#include "host/core/BenchReport.h"

#include <gtest/gtest.h>

#include <string>

#include "host/core/MessageText.h"

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

BenchReport EightCoresUnderWine() {
  BenchReport report;
  report.identity = {u"Z:\\p\\Pevrosa.auo2", u"Pevrosa", u"Pevrosa v9.9.9 by Olvanek",
                     u"10.0.19045", u"8.0"};
  report.processor = u"AMD EPYC 7B13";
  report.width = 1920;
  report.height = 1080;
  report.frames = 120;
  report.oneCore = {1, 120, 12.0, 14 * kMiB};
  report.allCores = {8, 120, 2.0, 160 * kMiB};
  report.preload = PreloadFigures{120, 120 * 1920 * 1080 * 8ull, 3.5};
  report.sameFiles = true;
  return report;
}

TEST(BenchReport, ProseAndJsonTellTheSameFigures) {
  const BenchReport report = EightCoresUnderWine();
  EXPECT_EQ(Utf8(FormatBenchProse(report)),
            "Plug-in:    Pevrosa v9.9.9 by Olvanek\n"
            "Processor:  AMD EPYC 7B13\n"
            "Windows:    10.0.19045 (Wine 8.0)\n"
            "Frames:     120 frames of 1920 x 1080 of the demo clip, preloaded\n"
            "Preload:    120 frames (1898.4 MiB) in 3.500 s\n"
            "1 core:     10.00 frames/s (120 frames in 12.000 s; peak memory growth 14.0 MiB)\n"
            "8 cores:    60.00 frames/s (120 frames in 2.000 s; peak memory growth 160.0 MiB)\n"
            "Speed-up:   6.00 on 8 cores (0.75 per core)\n"
            "Both runs wrote the same files, byte for byte.\n");
  EXPECT_EQ(FormatBenchJson(report), SummaryJsonObject("bench", 0, report.identity).text + R"(,
  "processor": "AMD EPYC 7B13",
  "width": 1920,
  "height": 1080,
  "frames": 120,
  "preload": {
    "frames": 120,
    "bytes": 1990656000,
    "seconds": 3.500000
  },
  "one_core": {
    "cores": 1,
    "frames": 120,
    "seconds": 12.000000,
    "frames_per_second": 10.000000,
    "working_set_growth_bytes": 14680064
  },
  "all_cores": {
    "cores": 8,
    "frames": 120,
    "seconds": 2.000000,
    "frames_per_second": 60.000000,
    "working_set_growth_bytes": 167772160
  },
  "speed_up": 6.000000,
  "speed_up_per_core": 0.750000,
  "speed_up_caveat": null,
  "speed_up_caveat_text": null,
  "same_files": true,
  "gdiplus": null,
  "interrupted": false,
  "interrupted_in": null,
  "interrupted_by": null,
  "interrupted_by_text": null
}
)");
}

TEST(BenchReport, FewerFramesThanCoresComeWithACaveat) {
  BenchReport report = EightCoresUnderWine();
  report.frames = 2;
  report.oneCore = {1, 2, 0.2, 14 * kMiB};
  report.allCores = {8, 2, 0.1, 20 * kMiB};
  const std::string prose = Utf8(FormatBenchProse(report));
  EXPECT_NE(prose.find("Speed-up:   2.00 on 8 cores (0.25 per core)\n"
                       "Caveat:     only 2 frames on 8 cores: at most 2 of them had a frame to "
                       "encode, so the speed-up does not measure them all; bench at least 8 "
                       "frames (--frames N)\n"),
            std::string::npos)
      << prose;
  const std::string json = FormatBenchJson(report);
  EXPECT_NE(json.find("  \"speed_up_per_core\": 0.250000,\n"
                      "  \"speed_up_caveat\": \"fewer_frames_than_cores\",\n"
                      "  \"speed_up_caveat_text\": \"only 2 frames on 8 cores: at most 2 of "
                      "them had a frame to encode,"),
            std::string::npos)
      << json;
  report.frames = 8;
  EXPECT_EQ(Utf8(FormatBenchProse(report)).find("Caveat"), std::string::npos);
  EXPECT_NE(FormatBenchJson(report).find("\"speed_up_caveat\": null"), std::string::npos);
}

TEST(BenchReport, OnWindowsWithoutARateOrTheSameFilesItSaysSo) {
  BenchReport report = EightCoresUnderWine();
  report.identity.wineVersion.reset();
  report.preload.reset();
  report.allCores->seconds = 0;  // a clock that did not move
  report.sameFiles = false;
  const std::string prose = Utf8(FormatBenchProse(report));
  EXPECT_NE(prose.find("Windows:    10.0.19045\n"), std::string::npos) << prose;
  EXPECT_NE(prose.find("8 cores:    - frames/s (120 frames in 0.000 s;"), std::string::npos)
      << prose;
  EXPECT_EQ(prose.find("Speed-up"), std::string::npos) << prose;
  EXPECT_NE(prose.find("The two runs did not write the same files.\n"), std::string::npos) << prose;
  const std::string json = FormatBenchJson(report);
  for (const char* member :
       {"\"wine_version\": null", "\"frames_per_second\": null", "\"speed_up\": null",
        "\"speed_up_per_core\": null", "\"preload\": null", "\"same_files\": false"})
    EXPECT_NE(json.find(member), std::string::npos) << member << "\n" << json;
}

TEST(BenchReport, AnInterruptedBenchShowsOnlyWhatRan) {
  struct Case {
    const char* phase;
    bool preloaded;
    bool oneCoreRan;
    bool allCoresRan;
  };
  for (const Case c : {Case{"preload", false, false, false}, Case{"one-core", true, false, false},
                       Case{"all-cores", true, true, false}, Case{"gdiplus", true, true, true}}) {
    BenchReport report = EightCoresUnderWine();
    if (!c.preloaded) report.preload.reset();
    if (!c.oneCoreRan) report.oneCore.reset();
    if (!c.allCoresRan) {
      report.allCores.reset();
      report.sameFiles.reset();
    }
    report.interrupted = Interruption{WidenAscii(c.phase), InterruptCause::ctrlC};
    const std::string prose = Utf8(FormatBenchProse(report));
    EXPECT_EQ(prose.find("Preload:") != std::string::npos, c.preloaded) << prose;
    EXPECT_EQ(prose.find("1 core:") != std::string::npos, c.oneCoreRan) << prose;
    for (const char* line : {"8 cores:", "Speed-up", "same files"})
      EXPECT_EQ(prose.find(line) != std::string::npos, c.allCoresRan) << c.phase << ": " << line;
    for (const char* absent : {"Caveat", "GDI+"})
      EXPECT_EQ(prose.find(absent), std::string::npos) << c.phase << ": " << absent;
    const std::string json = FormatBenchJson(report);
    for (const std::string& member :
         {std::string("\"preload\": ") + (c.preloaded ? "{" : "null"),
          std::string("\"one_core\": ") + (c.oneCoreRan ? "{" : "null"),
          std::string("\"all_cores\": ") + (c.allCoresRan ? "{" : "null"),
          std::string("\"speed_up\": ") + (c.allCoresRan ? "6.000000" : "null"),
          std::string("\"speed_up_per_core\": ") + (c.allCoresRan ? "0.750000" : "null"),
          std::string("\"speed_up_caveat\": null"),
          std::string("\"same_files\": ") + (c.allCoresRan ? "true" : "null"),
          std::string("\"gdiplus\": null"), std::string("\"interrupted\": true"),
          "\"interrupted_in\": \"" + std::string(c.phase) + "\"",
          std::string("\"interrupted_by\": \"ctrl_c\""),
          std::string("\"interrupted_by_text\": \"Ctrl+C\"")})
      EXPECT_NE(json.find(member), std::string::npos) << member << "\n" << json;
    EXPECT_EQ(
        Utf8(InterruptedLine(u"bench", u"phase", *report.interrupted, u"nothing was measured")),
        "pevrosa-host: bench interrupted (Ctrl+C) in phase " + std::string(c.phase) +
            "; nothing was measured");
  }
}

}  // namespace
