#include "host/core/ExportSummary.h"

#include "host/core/JsonText.h"
#include "host/core/MessageText.h"

namespace {

std::optional<double> FramesPerSecond(const ExportSummary& summary) {
  if (summary.secondsInEntryPoint <= 0 || summary.framesWritten <= 0) return std::nullopt;
  return summary.framesWritten / summary.secondsInEntryPoint;
}

// The frame at which the export ended before its last one: where it failed
// or was interrupted; none when it ran to its end.
std::optional<int> StoppedAt(const ExportSummary& summary) {
  if (summary.failure && summary.failure->frame >= 0) return summary.failure->frame;
  if (summary.abortedAt >= 0) return summary.abortedAt;
  return std::nullopt;
}

std::string JsonFailure(const FrameFailure& failure) {
  JsonObject object(1);
  object.Add("frame", failure.frame >= 0 ? JsonNumber(failure.frame) : "null");
  object.Add("path", failure.path.empty() ? "null" : JsonString(failure.path));
  object.Add("cause", JsonToken(FrameFailureCauseToken(failure)));
  object.Add("cause_text", JsonString(failure.reason));
  object.Add("system_error", JsonNumber(static_cast<std::uint64_t>(failure.systemError)));
  return object.Close();
}

std::u16string GetFrameWork(const ExportSummary& summary) {
  if (summary.preload) return u"handing out the preloaded frames";
  return summary.frameSource == FrameSourceKind::rawFile ? u"reading the frames"
                                                         : u"making the frames";
}

std::string JsonMemory(const ExportMemory& memory, int depth) {
  const ProcessMemoryCounters& before = memory.before;
  const ProcessMemoryCounters& after = memory.after;
  const PeakGrowth workingSet =
      GrowthDuringExport(before.workingSet, before.peakWorkingSet, after.peakWorkingSet);
  JsonObject object(depth);
  object.Add("working_set_before_bytes", JsonNumber(before.workingSet));
  object.Add("peak_working_set_bytes", JsonNumber(after.peakWorkingSet));
  object.Add("working_set_growth_bytes", JsonNumber(workingSet.bytes));
  object.Add("working_set_growth_is_exact", JsonBool(workingSet.exact));
  object.Add("preloaded_bytes", JsonNumber(memory.preloadedBytes));
  object.Add("pagefile_usage_before_bytes", JsonNumber(before.pagefileUsage));
  object.Add("pagefile_usage_after_bytes", JsonNumber(after.pagefileUsage));
  // Under Wine there is no pagefile peak to speak of, so no growth either.
  if (memory.pagefilePeakIsCurrent) {
    object.Add("peak_pagefile_usage_bytes", "null");
    object.Add("pagefile_growth_bytes", "null");
    object.Add("pagefile_growth_is_exact", "null");
  } else {
    const PeakGrowth pagefile =
        GrowthDuringExport(before.pagefileUsage, before.peakPagefileUsage, after.peakPagefileUsage);
    object.Add("peak_pagefile_usage_bytes", JsonNumber(after.peakPagefileUsage));
    object.Add("pagefile_growth_bytes", JsonNumber(pagefile.bytes));
    object.Add("pagefile_growth_is_exact", JsonBool(pagefile.exact));
  }
  return object.Close();
}

}  // namespace

std::u16string FormatExportSummaryProse(const ExportSummary& summary) {
  std::u16string report = summary.pluginSucceeded ? u"The plug-in reported success.\n"
                                                  : u"The plug-in reported failure.\n";
  if (summary.abortedAt >= 0)
    report += u"Interrupted at frame " + DecimalText(summary.abortedAt) + u" of " +
              DecimalText(summary.frameCount) + u" (" +
              std::u16string(InterruptCauseText(summary.abortedBy)) + u").\n";
  if (const std::optional<FrameFailure>& failure = summary.failure)
    report += u"The export " +
              FrameFailureText(*failure, summary.frameCount, summary.framesFetched) + u".\n";
  if (summary.framesUnreadable)
    report += CountText(summary.framesUnreadable, u"frame") + u" could not be read.\n";
  const std::vector<std::u16string>& written = summary.writtenFiles;
  report += u"Wrote " + CountText(written.size(), u"file") + u" to " +
            (summary.folder.empty() ? std::u16string(u".") : summary.folder);
  if (!written.empty())
    report +=
        u" (" + written.front() + (written.size() > 1 ? u" ... " + written.back() : u"") + u")";
  report += u".\n";
  if (const std::vector<std::u16string>& others = summary.filesByAnotherProgram; !others.empty())
    report += u"Another program wrote at this export's names too: " +
              CountText(others.size(), u"file") + u" (" + others.front() +
              (others.size() > 1 ? u" ... " + others.back() : u"") +
              u"), changed where this export wrote nothing or after it ended, not counted.\n";
  // A failed export's frames are put in place out of order: the first frame
  // without its file, which the failure's line names, is no stopping point.
  if (summary.failure)
    report += CountText(summary.framesWritten, u"frame") + u" of " +
              DecimalText(summary.frameCount) + u" written.\n";
  else if (const std::optional<int> stoppedAt = StoppedAt(summary))
    report += CountText(summary.framesWritten, u"frame") + u" of " +
              DecimalText(summary.frameCount) + u" written; the export stopped at frame " +
              DecimalText(*stoppedAt) + u".\n";
  if (summary.preload)
    report += u"Preloaded " + PreloadFiguresText(*summary.preload) + u", before the export.\n";
  // The plug-in encodes on threads of its own while the host's thread makes
  // the next frames, so the two times overlap: the wall clock is the figure.
  report += u"Took " + FixedText(summary.secondsInEntryPoint, 3) +
            u" s (wall clock) in the plug-in's output entry point for " +
            CountText(summary.framesWritten, u"frame") + u" written";
  if (const std::optional<double> rate = FramesPerSecond(summary))
    report += u": " + FixedText(*rate, 2) + u" frames/s";
  report += u"; " + FixedText(summary.secondsInGetFrame, 3) + u" s of it in getFrame " +
            GetFrameWork(summary) + u".\n";
  report += ExportMemoryReport(summary.memory);
  return report;
}

std::u16string ExportFailureText(const ExportSummary& summary) {
  const std::optional<FrameFailure>& failure = summary.failure;
  if (!failure) return u"the plug-in reported failure";
  return u"the export " + FrameFailureText(*failure, summary.frameCount, summary.framesFetched);
}

std::string FormatExportSummaryJson(const ExportSummary& summary) {
  JsonObject object = SummaryJsonObject("export", summary.exitStatus, summary.identity);
  object.Add("plugin_result", JsonBool(summary.pluginSucceeded));
  const bool interrupted = summary.abortedAt >= 0;
  object.Add("interrupted", JsonBool(interrupted));
  object.Add("interrupted_at_frame", interrupted ? JsonNumber(summary.abortedAt) : "null");
  object.Add("interrupted_by",
             interrupted ? JsonToken(InterruptCauseToken(summary.abortedBy)) : "null");
  object.Add("interrupted_by_text",
             interrupted ? JsonString(InterruptCauseText(summary.abortedBy)) : "null");
  object.Add("job_frames", JsonNumber(summary.frameCount));
  object.Add("fetched_frames", JsonNumber(summary.framesFetched));
  object.Add("unreadable_frames", JsonNumber(summary.framesUnreadable));
  object.Add("written_frames", JsonNumber(summary.framesWritten));
  const std::optional<int> stoppedAt = StoppedAt(summary);
  object.Add("stopped_at_frame", stoppedAt ? JsonNumber(*stoppedAt) : "null");
  object.Add("failure", summary.failure ? JsonFailure(*summary.failure) : "null");
  const bool raw = summary.frameSource == FrameSourceKind::rawFile;
  object.Add("frame_source", JsonToken(raw ? "raw_file" : "demo_clip"));
  object.Add("frame_source_text", JsonString(raw ? u"raw file" : u"demo clip"));
  object.Add("number_format", JsonString(summary.numberFormat));
  object.Add("divide_rgb_by_alpha",
             summary.divideRgbByAlpha ? JsonBool(*summary.divideRgbByAlpha) : "null");
  object.Add("width", JsonNumber(summary.width));
  object.Add("height", JsonNumber(summary.height));
  object.Add("save_path", JsonString(summary.savePath));
  JsonObject files(1);
  files.Add("count", JsonNumber(static_cast<std::uint64_t>(summary.writtenFiles.size())));
  files.Add("folder", JsonString(summary.folder));
  files.Add("names", JsonStrings(summary.writtenFiles, 2));
  object.Add("files_written", files.Close());
  JsonObject others(1);
  others.Add("count", JsonNumber(static_cast<std::uint64_t>(summary.filesByAnotherProgram.size())));
  others.Add("names", JsonStrings(summary.filesByAnotherProgram, 2));
  object.Add("files_by_another_program", others.Close());
  object.Add("entry_point_seconds", JsonNumber(summary.secondsInEntryPoint));
  object.Add("get_frame_seconds", JsonNumber(summary.secondsInGetFrame));
  const std::optional<double> rate = FramesPerSecond(summary);
  object.Add("frames_per_second", rate ? JsonNumber(*rate) : "null");
  object.Add("preload", summary.preload ? PreloadFiguresJson(*summary.preload, 1) : "null");
  object.Add("memory", JsonMemory(summary.memory, 1));
  return object.Close() + "\n";
}
