#include "host/core/ExportMemory.h"

#include "host/core/MessageText.h"

namespace {

std::uint64_t Minus(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

std::u16string GrowthText(const PeakGrowth& growth) {
  return growth.exact ? MebibyteText(growth.bytes)
                      : u"at most " + MebibyteText(growth.bytes) +
                            u" (the peak was reached before the export)";
}

}  // namespace

PeakGrowth GrowthDuringExport(std::uint64_t inUseBefore, std::uint64_t peakBefore,
                              std::uint64_t peakAfter) {
  // A peak passed during the export is the export's own, and so is any
  // peak when the one before was no higher than the usage then. Wine reads
  // the working set and its peak from Linux's counters, which may put the
  // peak a little below the usage read with it: that growth is none.
  if (peakAfter > peakBefore || peakBefore <= inUseBefore)
    return {Minus(peakAfter, inUseBefore), true};
  return {Minus(peakBefore, inUseBefore), false};
}

std::u16string ExportMemoryReport(const ExportMemory& memory) {
  const ProcessMemoryCounters& before = memory.before;
  const ProcessMemoryCounters& after = memory.after;
  std::u16string report = u"Peak working set " + MebibyteText(after.peakWorkingSet) + u"; " +
                          MebibyteText(before.workingSet) + u" right before the export";
  if (memory.preloadedBytes)
    report += u" (" + MebibyteText(memory.preloadedBytes) + u" of it preloaded frames)";
  report += u"; growth during the export " +
            GrowthText(GrowthDuringExport(before.workingSet, before.peakWorkingSet,
                                          after.peakWorkingSet)) +
            u".\n";
  if (memory.pagefilePeakIsCurrent) {
    report += u"Pagefile usage " + MebibyteText(before.pagefileUsage) +
              u" right before the export, " + MebibyteText(after.pagefileUsage) +
              u" after it; no peak: Wine reports the usage at the time of asking as the peak.\n";
  } else {
    report += u"Peak pagefile usage " + MebibyteText(after.peakPagefileUsage) + u"; " +
              MebibyteText(before.pagefileUsage) + u" right before the export; growth during " +
              u"the export " +
              GrowthText(GrowthDuringExport(before.pagefileUsage, before.peakPagefileUsage,
                                            after.peakPagefileUsage)) +
              u".\n";
  }
  return report;
}
