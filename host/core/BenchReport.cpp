#include "host/core/BenchReport.h"

#include <algorithm>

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

std::optional<double> SpeedUpPerCore(const BenchReport& report) {
  const std::optional<double> speedUp = SpeedUp(report);
  if (!speedUp || report.allCores->cores <= 0) return std::nullopt;
  return *speedUp / report.allCores->cores;
}

std::optional<SpeedUpCaveat> SpeedUpCaveatOf(const BenchReport& report) {
  // The plug-in encodes one frame per core at a time: with fewer frames
  // than cores, some cores had none, and the figure says less of them.
  if (!report.allCores || report.frames >= report.allCores->cores) return std::nullopt;
  const int cores = report.allCores->cores;
  return SpeedUpCaveat{"fewer_frames_than_cores",
                       u"only " + CountText(report.frames, u"frame") + u" on " +
                           CountText(cores, u"core") + u": at most " + DecimalText(report.frames) +
                           u" of them had a frame to encode, so the speed-up does not measure "
                           u"them all; bench at least " +
                           DecimalText(cores) + u" frames (--frames N)"};
}

std::u16string FormatBenchProse(const BenchReport& report) {
  std::u16string text = ReportLabel(u"Plug-in") + report.identity.pluginInformation + u"\n";
  text += ReportLabel(u"Processor") + report.processor + u"\n";
  text += ReportLabel(u"Windows") + WindowsVersionText(report.identity) + u"\n";
  text += ReportLabel(u"Frames") + CountText(report.frames, u"frame") + u" of " +
          DecimalText(report.width) + u" x " + DecimalText(report.height) +
          u" of the demo clip, preloaded\n";
  if (report.preload) text += ReportLabel(u"Preload") + PreloadFiguresText(*report.preload) + u"\n";
  for (const std::optional<BenchRun>& run : {report.oneCore, report.allCores})
    if (run) text += ReportLabel(CountText(run->cores, u"core")) + RunLine(*run);
  if (const std::optional<double> speedUp = SpeedUp(report))
    text += ReportLabel(u"Speed-up") + FixedText(*speedUp, 2) + u" on " +
            CountText(report.allCores->cores, u"core") + u" (" +
            FixedText(*SpeedUpPerCore(report), 2) + u" per core)\n";
  if (const std::optional<SpeedUpCaveat> caveat = SpeedUpCaveatOf(report))
    text += ReportLabel(u"Caveat") + caveat->text + u"\n";
  if (report.sameFiles) text += SameFilesLine(*report.sameFiles);
  if (report.gdiplus)
    text += FormatGdiplusProse(*report.gdiplus, SpeedUp(report),
                               report.allCores ? report.allCores->memoryGrowthBytes : 0);
  return text;
}

std::string FormatBenchJson(const BenchReport& report) {
  JsonObject object = SummaryJsonObject("bench", report.exitStatus, report.identity);
  object.Add("processor", JsonString(report.processor));
  object.Add("width", JsonNumber(report.width));
  object.Add("height", JsonNumber(report.height));
  object.Add("frames", JsonNumber(report.frames));
  object.Add("preload", report.preload ? PreloadFiguresJson(*report.preload, 1) : "null");
  object.Add("one_core", JsonRun(report.oneCore));
  object.Add("all_cores", JsonRun(report.allCores));
  const std::optional<double> speedUp = SpeedUp(report);
  object.Add("speed_up", speedUp ? JsonNumber(*speedUp) : "null");
  const std::optional<double> perCore = SpeedUpPerCore(report);
  object.Add("speed_up_per_core", perCore ? JsonNumber(*perCore) : "null");
  const std::optional<SpeedUpCaveat> caveat = SpeedUpCaveatOf(report);
  object.Add("speed_up_caveat", caveat ? JsonToken(caveat->token) : "null");
  object.Add("speed_up_caveat_text", caveat ? JsonString(caveat->text) : "null");
  object.Add("same_files", report.sameFiles ? JsonBool(*report.sameFiles) : "null");
  object.Add("gdiplus", report.gdiplus ? FormatGdiplusJson(*report.gdiplus, speedUp, 1) : "null");
  AddInterruptionMembers(object, report.interrupted);
  return object.Close() + "\n";
}
