#include "host/core/BenchReport.h"

#include <algorithm>

#include "PevrosaVersion.h"
#include "host/core/JsonText.h"
#include "host/core/MessageText.h"

namespace {

constexpr BenchPhaseRow kPhases[] = {
    {BenchPhase::preload, u"preload"},
    {BenchPhase::oneCore, u"one-core"},
    {BenchPhase::allCores, u"all-cores"},
    {BenchPhase::gdiplus, u"gdiplus"},
};

std::u16string RunLine(const BenchRun& run) {
  const std::optional<double> rate = FramesPerSecond(run);
  return (rate ? FixedText(*rate, 2) : std::u16string(u"-")) + u" frames/s (" +
         CountText(run.frames, u"frame") + u" in " + FixedText(run.seconds, 3) +
         u" s; peak memory growth " + MebibyteText(run.memoryGrowthBytes) + u")\n";
}

std::u16string SameFilesLine(bool same) {
  return same ? u"Both runs wrote the same files, byte for byte.\n"
              : u"The two runs did not write the same files.\n";
}

std::string JsonRun(const std::optional<BenchRun>& ran) {
  if (!ran) return "null";
  const BenchRun& run = *ran;
  JsonObject object(1);
  object.Add("cores", JsonNumber(run.cores));
  object.Add("frames", JsonNumber(run.frames));
  object.Add("seconds", JsonNumber(run.seconds));
  const std::optional<double> rate = FramesPerSecond(run);
  object.Add("frames_per_second", rate ? JsonNumber(*rate) : "null");
  object.Add("working_set_growth_bytes", JsonNumber(run.memoryGrowthBytes));
  return object.Close();
}

}  // namespace

std::span<const BenchPhaseRow> BenchPhases() { return kPhases; }

std::u16string_view BenchPhaseName(BenchPhase phase) {
  for (const BenchPhaseRow& row : kPhases)
    if (row.phase == phase) return row.name;
  return u"";
}

std::optional<BenchPhase> FindBenchPhase(std::u16string_view name) {
  for (const BenchPhaseRow& row : kPhases)
    if (row.name == name) return row.phase;
  return std::nullopt;
}

std::u16string BenchPhaseNames() {
  std::u16string names;
  for (const BenchPhaseRow& row : kPhases) {
    if (!names.empty()) names += u", ";
    names += row.name;
  }
  return names;
}

std::optional<double> FramesPerSecond(const BenchRun& run) {
  if (run.seconds <= 0 || run.frames <= 0) return std::nullopt;
  return run.frames / run.seconds;
}

std::optional<double> SpeedUp(const BenchReport& report) {
  if (!report.oneCore || !report.allCores) return std::nullopt;
  const std::optional<double> one = FramesPerSecond(*report.oneCore);
  const std::optional<double> all = FramesPerSecond(*report.allCores);
  if (!one || !all) return std::nullopt;
  return *all / *one;
}

std::u16string FormatBenchProse(const BenchReport& report) {
  std::u16string text = ReportLabel(u"Plug-in") + report.plugin + u"\n";
  text += ReportLabel(u"Processor") + report.processor + u"\n";
  text += ReportLabel(u"Windows") + report.windowsVersion +
          (report.wineVersion ? u" (Wine " + *report.wineVersion + u")" : u"") + u"\n";
  text += ReportLabel(u"Frames") + CountText(report.frames, u"frame") + u" of " +
          DecimalText(report.width) + u" x " + DecimalText(report.height) +
          u" of the demo clip, preloaded\n";
  for (const std::optional<BenchRun>& run : {report.oneCore, report.allCores})
    if (run) text += ReportLabel(CountText(run->cores, u"core")) + RunLine(*run);
  const int cores = report.allCores ? report.allCores->cores : 0;
  if (const std::optional<double> speedUp = SpeedUp(report))
    text += ReportLabel(u"Speed-up") + FixedText(*speedUp, 2) + u" on " +
            CountText(cores, u"core") + u" (" + FixedText(*speedUp / cores, 2) + u" per core)\n";
  // The plug-in encodes one frame per core at a time: with fewer frames
  // than cores, some cores had none, and the figure says less of them.
  if (report.allCores && report.frames < cores)
    text += ReportLabel(u"Caveat") + u"only " + CountText(report.frames, u"frame") + u" on " +
            CountText(cores, u"core") + u": at most " + DecimalText(report.frames) +
            u" of them had a frame to encode, so the speed-up does not measure them all; bench "
            u"at least " +
            DecimalText(cores) + u" frames (--frames N)\n";
  if (report.sameFiles) text += SameFilesLine(*report.sameFiles);
  if (report.gdiplus)
    text += FormatGdiplusProse(*report.gdiplus, SpeedUp(report),
                               report.allCores ? report.allCores->memoryGrowthBytes : 0);
  return text;
}

std::string FormatBenchJson(const BenchReport& report) {
  JsonObject object(0);
  object.Add("host_version", JsonString(PEVROSA_VERSION_TEXT_U16));
  object.Add("plugin", JsonString(report.plugin));
  object.Add("processor", JsonString(report.processor));
  object.Add("windows_version", JsonString(report.windowsVersion));
  object.Add("wine_version", report.wineVersion ? JsonString(*report.wineVersion) : "null");
  object.Add("width", JsonNumber(report.width));
  object.Add("height", JsonNumber(report.height));
  object.Add("frames", JsonNumber(report.frames));
  object.Add("one_core", JsonRun(report.oneCore));
  object.Add("all_cores", JsonRun(report.allCores));
  const std::optional<double> speedUp = SpeedUp(report);
  object.Add("speed_up", speedUp ? JsonNumber(*speedUp) : "null");
  object.Add("same_files", report.sameFiles ? JsonBool(*report.sameFiles) : "null");
  object.Add("gdiplus", report.gdiplus ? FormatGdiplusJson(*report.gdiplus, speedUp, 1) : "null");
  object.Add("interrupted", JsonBool(report.interrupted.has_value()));
  object.Add("interrupted_in",
             report.interrupted ? JsonString(report.interrupted->in) : std::string("null"));
  return object.Close() + "\n";
}
