#include "host/core/ExportMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

std::string Narrow(const std::u16string& text) { return {text.begin(), text.end()}; }

TEST(ExportMemory, GrowthIsThePeakDuringTheExportLessTheUsageBeforeIt) {
  struct Case {
    const char* what;
    std::uint64_t inUseBefore, peakBefore, peakAfter;
    PeakGrowth growth;
  };
  const Case cases[] = {
      {"the export set a new peak", 100, 120, 300, {200, true}},
      {"an earlier peak, passed", 100, 500, 501, {401, true}},
      {"an earlier peak, not passed: only a bound", 100, 500, 500, {400, false}},
      {"no earlier peak and no growth", 100, 100, 100, {0, true}},
      // Wine's counters may put the peak a little below the usage.
      {"peak read below the usage, no growth", 100, 99, 99, {0, true}},
      {"peak read below the usage, then growth", 100, 99, 180, {80, true}},
  };
  for (const Case& c : cases) {
    const PeakGrowth growth = GrowthDuringExport(c.inUseBefore, c.peakBefore, c.peakAfter);
    EXPECT_EQ(growth.bytes, c.growth.bytes) << c.what;
    EXPECT_EQ(growth.exact, c.growth.exact) << c.what;
  }
}

ExportMemory PreloadedExport() {
  ExportMemory memory;
  memory.before = {1000 * kMiB, 1000 * kMiB, 990 * kMiB, 990 * kMiB};
  memory.after = {1010 * kMiB, 1200 * kMiB, 995 * kMiB, 1150 * kMiB};
  memory.preloadedBytes = 949 * kMiB;
  return memory;
}

TEST(ExportMemory, ReportsBothPeaksAndWhatThePreloadedFramesHold) {
  EXPECT_EQ(Narrow(ExportMemoryReport(PreloadedExport())),
            "Peak working set 1200.0 MiB; 1000.0 MiB right before the export (949.0 MiB of it "
            "preloaded frames); growth during the export 200.0 MiB.\n"
            "Peak pagefile usage 1150.0 MiB; 990.0 MiB right before the export; growth during "
            "the export 160.0 MiB.\n");

  ExportMemory notPreloaded = PreloadedExport();
  notPreloaded.preloadedBytes = 0;
  notPreloaded.before.peakWorkingSet = 1500 * kMiB;
  notPreloaded.after.peakWorkingSet = 1500 * kMiB;
  const std::string report = Narrow(ExportMemoryReport(notPreloaded));
  EXPECT_EQ(report.find("preloaded"), std::string::npos) << report;
  EXPECT_NE(report.find("growth during the export at most 500.0 MiB (the peak was reached "
                        "before the export)."),
            std::string::npos)
      << report;
}

TEST(ExportMemory, UnderWineThePagefileFigureIsNotPassedOffAsAPeak) {
  ExportMemory memory = PreloadedExport();
  memory.pagefilePeakIsCurrent = true;
  const std::string report = Narrow(ExportMemoryReport(memory));
  EXPECT_NE(report.find("growth during the export 200.0 MiB.\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Pagefile usage 990.0 MiB right before the export, 995.0 MiB after it; "
                        "no peak"),
            std::string::npos)
      << report;
  EXPECT_EQ(report.find("Peak pagefile"), std::string::npos) << report;
  EXPECT_EQ(report.find("1150.0"), std::string::npos) << report;
}

}  // namespace
