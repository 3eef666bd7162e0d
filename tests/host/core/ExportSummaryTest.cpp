#include "host/core/ExportSummary.h"

#include <gtest/gtest.h>

#include <string>

#include "host/core/MessageText.h"

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

ExportMemory SomeMemory() {
  ExportMemory memory;
  memory.before = {100 * kMiB, 100 * kMiB, 90 * kMiB, 90 * kMiB};
  memory.after = {110 * kMiB, 300 * kMiB, 95 * kMiB, 250 * kMiB};
  return memory;
}

// A whole export of the demo clip.
ExportSummary CompleteExport() {
  ExportSummary summary;
  summary.pluginSucceeded = true;
  summary.frameCount = 3;
  summary.framesFetched = 3;
  summary.framesWritten = 3;
  summary.width = 320;
  summary.height = 180;
  summary.identity = {u"Z:\\p\\Pevrosa.auo2", u"Pevrosa", u"Pevrosa v9.9.9 by Olvanek",
                      u"10.0.19045", std::nullopt};
  summary.savePath = u"Z:\\出力\\shot.png";
  summary.divideRgbByAlpha = true;
  summary.numberFormat = u"_%05d";
  summary.folder = u"Z:\\出力\\";
  summary.writtenFiles = {u"shot_00000.png", u"shot_00001.png", u"shot_00002.png"};
  summary.secondsInEntryPoint = 0.5;
  summary.secondsInGetFrame = 0.125;
  summary.memory = SomeMemory();
  return summary;
}

// Preloaded raw frames, one unreadable, aborted by Ctrl+C after one file,
// the plug-in failing, on Wine.
ExportSummary AbortedExport() {
  ExportSummary summary;
  summary.frameCount = 5;
  summary.framesFetched = 1;
  summary.framesWritten = 1;
  summary.framesUnreadable = 1;
  summary.abortedAt = 2;
  summary.abortedBy = InterruptCause::ctrlC;
  summary.frameSource = FrameSourceKind::rawFile;
  summary.preload = PreloadFigures{5, 2 * kMiB, 0.25};
  summary.numberFormat = u"-\"%d\"";
  summary.folder = u"Z:\\out\\";
  summary.writtenFiles = {u"shot-\"0\".png"};
  summary.secondsInEntryPoint = 0.0626;
  summary.secondsInGetFrame = 0.001;
  summary.memory = SomeMemory();
  summary.memory.preloadedBytes = 2 * kMiB;
  summary.memory.pagefilePeakIsCurrent = true;
  summary.exitStatus = 1;
  return summary;
}

constexpr char kMemoryLines[] =
    "Peak working set 300.0 MiB; 100.0 MiB right before the export; growth during the export "
    "200.0 MiB.\n"
    "Peak pagefile usage 250.0 MiB; 90.0 MiB right before the export; growth during the export "
    "160.0 MiB.\n";

TEST(ExportSummary, TheProseSaysWhatHappened) {
  struct Case {
    const char* what;
    ExportSummary summary;
    std::string prose;
  };
  ExportSummary nothing;
  nothing.pluginSucceeded = true;
  nothing.memory = SomeMemory();
  ExportSummary oneFile = CompleteExport();
  oneFile.frameSource = FrameSourceKind::rawFile;
  oneFile.writtenFiles = {u"shot.png"};
  oneFile.framesWritten = 0;
  oneFile.abortedAt = 0;
  ExportSummary failed = CompleteExport();
  failed.pluginSucceeded = false;
  failed.frameCount = 29;
  failed.framesFetched = 16;  // fetched ahead of the frames written
  failed.framesWritten = 3;
  failed.failure = FrameFailure{112,
                                FrameFailureCause::diskFull,
                                FrameNameReason::named,
                                3,
                                u"Z:\\出力\\shot_00003.png",
                                u"the drive has 12.0 KiB free, less than the largest frame"};
  ExportSummary failedAtTheEnd = CompleteExport();
  failedAtTheEnd.pluginSucceeded = false;
  failedAtTheEnd.failure =
      FrameFailure{0,   FrameFailureCause::noneFound,     FrameNameReason::named, -1,
                   u"", u"the plug-in left no error code"};
  // Another export into the same save path wrote at this one's names.
  ExportSummary beside = CompleteExport();
  beside.filesByAnotherProgram = {u"shot_00003.png", u"shot_00009.png"};
  const Case cases[] = {
      {"a whole export", CompleteExport(),
       "The plug-in reported success.\n"
       "Wrote 3 files to Z:\\出力\\ (shot_00000.png ... shot_00002.png).\n"
       "Took 0.500 s (wall clock) in the plug-in's output entry point for 3 frames written: "
       "6.00 frames/s; 0.125 s of it in getFrame making the frames.\n" +
           std::string(kMemoryLines)},
      {"one file of a raw input, interrupted by --abort-after", oneFile,
       "The plug-in reported success.\n"
       "Interrupted at frame 0 of 3 (--abort-after, as by Ctrl+C).\n"
       "Wrote 1 file to Z:\\出力\\ (shot.png).\n"
       "0 frames of 3 written; the export stopped at frame 0.\n"
       "Took 0.500 s (wall clock) in the plug-in's output entry point for 0 frames written; "
       "0.125 s of it in getFrame reading the frames.\n" +
           std::string(kMemoryLines)},
      // The rate counts the frames written, not those fetched ahead.
      {"failed at frame 3 of 29", failed,
       "The plug-in reported failure.\n"
       "The export failed: the drive has 12.0 KiB free, less than the largest frame; frame 3 of "
       "29, Z:\\出力\\shot_00003.png, is the first without a file of this export, and the host "
       "handed 16 frames to the plug-in.\n"
       "Wrote 3 files to Z:\\出力\\ (shot_00000.png ... shot_00002.png).\n"
       "3 frames of 29 written.\n"
       "Took 0.500 s (wall clock) in the plug-in's output entry point for 3 frames written: "
       "6.00 frames/s; 0.125 s of it in getFrame making the frames.\n" +
           std::string(kMemoryLines)},
      {"failed with every frame's file in place", failedAtTheEnd,
       "The plug-in reported failure.\n"
       "The export failed: the plug-in left no error code; the host handed 3 frames to the "
       "plug-in.\n"
       "Wrote 3 files to Z:\\出力\\ (shot_00000.png ... shot_00002.png).\n"
       "3 frames of 3 written.\n"
       "Took 0.500 s (wall clock) in the plug-in's output entry point for 3 frames written: "
       "6.00 frames/s; 0.125 s of it in getFrame making the frames.\n" +
           std::string(kMemoryLines)},
      {"beside another export at the same names", beside,
       "The plug-in reported success.\n"
       "Wrote 3 files to Z:\\出力\\ (shot_00000.png ... shot_00002.png).\n"
       "Another program wrote at this export's names too: 2 files (shot_00003.png ... "
       "shot_00009.png), changed where this export wrote nothing or after it ended, not "
       "counted.\n"
       "Took 0.500 s (wall clock) in the plug-in's output entry point for 3 frames written: "
       "6.00 frames/s; 0.125 s of it in getFrame making the frames.\n" +
           std::string(kMemoryLines)},
      {"interrupted by Ctrl+C, preloaded", AbortedExport(),
       "The plug-in reported failure.\n"
       "Interrupted at frame 2 of 5 (Ctrl+C).\n"
       "1 frame could not be read.\n"
       "Wrote 1 file to Z:\\out\\ (shot-\"0\".png).\n"
       "1 frame of 5 written; the export stopped at frame 2.\n"
       "Preloaded 5 frames (2.0 MiB) in 0.250 s, before the export.\n"
       "Took 0.063 s (wall clock) in the plug-in's output entry point for 1 frame written: 15.97 "
       "frames/s; 0.001 s of it in getFrame handing out the preloaded frames.\n"
       "Peak working set 300.0 MiB; 100.0 MiB right before the export (2.0 MiB of it preloaded "
       "frames); growth during the export 200.0 MiB.\n"
       "Pagefile usage 90.0 MiB right before the export, 95.0 MiB after it; no peak: Wine "
       "reports the usage at the time of asking as the peak.\n"},
      // No time and no frames: no rate to give; no folder: the current one.
      {"nothing exported", nothing,
       "The plug-in reported success.\n"
       "Wrote 0 files to ..\n"
       "Took 0.000 s (wall clock) in the plug-in's output entry point for 0 frames written; "
       "0.000 s of it in getFrame making the frames.\n" +
           std::string(kMemoryLines)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Utf8(FormatExportSummaryProse(c.summary)), c.prose) << c.what;
}

TEST(ExportSummary, TheJsonHoldsTheSameFigures) {
  const ExportSummary summary = CompleteExport();
  EXPECT_EQ(FormatExportSummaryJson(summary),
            SummaryJsonObject("export", 0, summary.identity).text + R"(,
  "plugin_result": true,
  "interrupted": false,
  "interrupted_at_frame": null,
  "interrupted_by": null,
  "interrupted_by_text": null,
  "job_frames": 3,
  "fetched_frames": 3,
  "unreadable_frames": 0,
  "written_frames": 3,
  "stopped_at_frame": null,
  "failure": null,
  "frame_source": "demo_clip",
  "frame_source_text": "demo clip",
  "number_format": "_%05d",
  "divide_rgb_by_alpha": true,
  "width": 320,
  "height": 180,
  "save_path": "Z:\\出力\\shot.png",
  "files_written": {
    "count": 3,
    "folder": "Z:\\出力\\",
    "names": [
      "shot_00000.png",
      "shot_00001.png",
      "shot_00002.png"
    ]
  },
  "files_by_another_program": {
    "count": 0,
    "names": []
  },
  "entry_point_seconds": 0.500000,
  "get_frame_seconds": 0.125000,
  "frames_per_second": 6.000000,
  "preload": null,
  "memory": {
    "working_set_before_bytes": 104857600,
    "peak_working_set_bytes": 314572800,
    "working_set_growth_bytes": 209715200,
    "working_set_growth_is_exact": true,
    "preloaded_bytes": 0,
    "pagefile_usage_before_bytes": 94371840,
    "pagefile_usage_after_bytes": 99614720,
    "peak_pagefile_usage_bytes": 262144000,
    "pagefile_growth_bytes": 167772160,
    "pagefile_growth_is_exact": true
  }
}
)");
}

TEST(ExportSummary, TheJsonOfAnAbortedPreloadedExportUnderWine) {
  const ExportSummary summary = AbortedExport();
  EXPECT_EQ(FormatExportSummaryJson(summary),
            SummaryJsonObject("export", 1, summary.identity).text + R"(,
  "plugin_result": false,
  "interrupted": true,
  "interrupted_at_frame": 2,
  "interrupted_by": "ctrl_c",
  "interrupted_by_text": "Ctrl+C",
  "job_frames": 5,
  "fetched_frames": 1,
  "unreadable_frames": 1,
  "written_frames": 1,
  "stopped_at_frame": 2,
  "failure": null,
  "frame_source": "raw_file",
  "frame_source_text": "raw file",
  "number_format": "-\"%d\"",
  "divide_rgb_by_alpha": null,
  "width": 0,
  "height": 0,
  "save_path": "",
  "files_written": {
    "count": 1,
    "folder": "Z:\\out\\",
    "names": [
      "shot-\"0\".png"
    ]
  },
  "files_by_another_program": {
    "count": 0,
    "names": []
  },
  "entry_point_seconds": 0.062600,
  "get_frame_seconds": 0.001000,
  "frames_per_second": 15.974441,
  "preload": {
    "frames": 5,
    "bytes": 2097152,
    "seconds": 0.250000
  },
  "memory": {
    "working_set_before_bytes": 104857600,
    "peak_working_set_bytes": 314572800,
    "working_set_growth_bytes": 209715200,
    "working_set_growth_is_exact": true,
    "preloaded_bytes": 2097152,
    "pagefile_usage_before_bytes": 94371840,
    "pagefile_usage_after_bytes": 99614720,
    "peak_pagefile_usage_bytes": null,
    "pagefile_growth_bytes": null,
    "pagefile_growth_is_exact": null
  }
}
)");
}

TEST(ExportSummary, TheJsonOfAFailedExportNamesTheFrameAndTheCause) {
  ExportSummary failed = CompleteExport();
  failed.pluginSucceeded = false;
  failed.framesWritten = 0;
  failed.failure = FrameFailure{
      123, FrameFailureCause::naming, FrameNameReason::refusedNumberFormat, 0, u"", u"a \"%s\""};
  const std::string json = FormatExportSummaryJson(failed);
  EXPECT_NE(json.find(R"(  "stopped_at_frame": 0,
  "failure": {
    "frame": 0,
    "path": null,
    "cause": "refused_number_format",
    "cause_text": "a \"%s\"",
    "system_error": 123
  },)"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find(R"("frames_per_second": null)"), std::string::npos) << json;
}

TEST(ExportSummary, TheJsonOfAnExportThatWroteNothing) {
  ExportSummary nothing;
  nothing.abortedAt = 0;
  nothing.memory.before = {100, 500, 0, 0};  // an earlier peak, not passed: only a bound
  nothing.memory.after = {100, 500, 0, 0};
  const std::string json = FormatExportSummaryJson(nothing);
  for (const char* member :
       {"\"interrupted_by\": \"abort_after\"",
        "\"interrupted_by_text\": \"--abort-after, as by Ctrl+C\"", "\"count\": 0",
        "\"folder\": \"\"", "\"names\": []", "\"frames_per_second\": null",
        "\"working_set_growth_bytes\": 400", "\"working_set_growth_is_exact\": false"})
    EXPECT_NE(json.find(member), std::string::npos) << member << " in\n" << json;
}

// The one line a failed export leaves on standard error says the same as
// the prose, without the prose's other lines.
TEST(ExportSummary, TheFailureTextIsTheReasonInOneLine) {
  ExportSummary stopped = CompleteExport();
  stopped.pluginSucceeded = false;
  stopped.frameCount = 29;
  stopped.framesFetched = 5;
  stopped.failure = FrameFailure{112,
                                 FrameFailureCause::diskFull,
                                 FrameNameReason::named,
                                 3,
                                 u"Z:\\出力\\shot_00003.png",
                                 u"the drive has 12.0 KiB free, less than the largest frame"};
  EXPECT_EQ(Utf8(ExportFailureText(stopped)),
            "the export failed: the drive has 12.0 KiB free, less than the largest frame; frame 3 "
            "of 29, Z:\\出力\\shot_00003.png, is the first without a file of this export, and the "
            "host handed 5 frames to the plug-in");
  ExportSummary noCause = stopped;
  noCause.failure = FrameFailure{0,   FrameFailureCause::noneFound,     FrameNameReason::named, -1,
                                 u"", u"the plug-in left no error code"};
  EXPECT_EQ(Utf8(ExportFailureText(noCause)),
            "the export failed: the plug-in left no error code; the host handed 5 frames to the "
            "plug-in");
  for (const ExportSummary& summary : {stopped, noCause})
    EXPECT_EQ(ExportFailureText(summary).find(u'\n'), std::u16string::npos);
}

}  // namespace
