#include "host/core/CheckReport.h"

#include <algorithm>

#include "host/core/HostArguments.h"
#include "host/core/JsonText.h"
#include "host/core/MessageText.h"

namespace {

// "Label:" padded so that the values line up.
std::u16string Label(std::u16string text) {
  text += u':';
  text.resize(std::max<std::size_t>(text.size() + 1, 14), u' ');
  return text;
}

std::u16string MillisecondsText(double seconds) { return FixedText(seconds * 1000.0, 2) + u" ms"; }

std::u16string FileSystemLine(const CheckReport& report) {
  std::u16string text = report.fileSystem.empty() ? u"not named by the volume" : report.fileSystem;
  text += u", " + report.driveType + u" drive";
  if (!report.volume.empty()) text += u" (volume " + report.volume + u")";
  return text;
}

// The line cut to kCheckLineWidth, with "..." where it was cut, and never
// between the halves of a surrogate pair.
std::u16string Fitted(std::u16string line) {
  if (line.size() <= kCheckLineWidth) return line;
  std::size_t keep = kCheckLineWidth - 3;
  if (line[keep - 1] >= 0xD800 && line[keep - 1] <= 0xDBFF) --keep;
  line.resize(keep);
  return line + u"...";
}

// One line a case: its verdict, and the system's answer where that is
// what the user must read.
std::u16string CaseLine(const CheckCaseResult& result) {
  std::u16string line(CheckCaseName(result.id));
  line += u": ";
  line += CheckVerdictText(result.verdict);
  if (result.verdict == CheckVerdict::doesNotHold || result.verdict == CheckVerdict::couldNotTry)
    line += u": " + result.answer;
  return Fitted(std::move(line)) + u"\n";
}

std::string JsonOrNull(const std::u16string& text) {
  return text.empty() ? "null" : JsonString(text);
}

std::string JsonCase(const CheckCaseResult& result) {
  JsonObject object(2);
  object.Add("name", JsonString(CheckCaseName(result.id)));
  object.Add("behaviour", JsonString(CheckCaseBehaviour(result.id)));
  object.Add("verdict", JsonString(CheckVerdictToken(result.verdict)));
  object.Add("verdict_text", JsonString(CheckVerdictText(result.verdict)));
  object.Add("answer", JsonString(result.answer));
  return object.Close();
}

}  // namespace

double MedianOf(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double WorstOf(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

bool EverythingThatAppliesHolds(const CheckReport& report) {
  return std::none_of(report.cases.begin(), report.cases.end(), [](const CheckCaseResult& result) {
    return result.verdict == CheckVerdict::doesNotHold;
  });
}

int CheckExitStatus(const CheckReport& report) {
  if (report.interrupted) return kExitInterrupted;
  if (!EverythingThatAppliesHolds(report)) return kExitPluginFailed;
  const bool noneTried =
      !report.cases.empty() &&
      std::all_of(report.cases.begin(), report.cases.end(), [](const CheckCaseResult& result) {
        return result.verdict == CheckVerdict::couldNotTry;
      });
  return noneTried ? kExitOtherFailure : kExitSuccess;
}

std::u16string FormatCheckProse(const CheckReport& report) {
  std::u16string text = Label(u"Plug-in") + report.identity.pluginInformation + u"\n";
  text += Label(u"Windows") + WindowsVersionText(report.identity) + u"\n";
  text += Label(u"Folder") + report.folder + u"\n";
  text += Label(u"File system") + FileSystemLine(report) + u"\n";
  text += Fitted(Label(u"Rename") + report.rename.taken + u": " + report.rename.evidence) + u"\n";
  if (report.flush) {
    const FlushFigures& flush = *report.flush;
    text += Fitted(Label(u"Flush") + u"median " + MillisecondsText(MedianOf(flush.seconds)) +
                   u", worst " + MillisecondsText(WorstOf(flush.seconds)) + u" over " +
                   CountText(flush.seconds.size(), u"frame") + u" of " +
                   DecimalText(flush.bytesEach) + u" bytes") +
            u"\n";
  }
  if (!report.flush && !report.flushNotMeasured.empty())
    text += Fitted(Label(u"Flush") + u"not measured: " + report.flushNotMeasured) + u"\n";
  int notTried = 0;
  for (const CheckCaseResult& result : report.cases) {
    text += CaseLine(result);
    if (result.verdict == CheckVerdict::couldNotTry) ++notTried;
  }
  if (report.interrupted) return text;
  switch (CheckExitStatus(report)) {
    case kExitPluginFailed:
      return text +
             u"Something that applies here does not hold: please send us this output and "
             u"the JSON summary.\n";
    case kExitOtherFailure: return text + u"No case could be tried here, for the reasons above.\n";
    default:
      return text + (notTried == 0 ? std::u16string(u"Everything that applies here holds.\n")
                                   : u"Everything that could be tried here holds; " +
                                         CountText(notTried, u"case") + u" could not try.\n");
  }
}

std::string FormatCheckJson(const CheckReport& report) {
  JsonObject object = SummaryJsonObject("check", CheckExitStatus(report), report.identity);
  object.Add("folder", JsonString(report.folder));

  JsonObject fileSystem(1);
  fileSystem.Add("name", JsonOrNull(report.fileSystem));
  fileSystem.Add("volume", JsonOrNull(report.volume));
  fileSystem.Add("drive_type", JsonString(report.driveType));
  object.Add("file_system", fileSystem.Close());

  JsonObject rename(1);
  rename.Add("taken", JsonString(report.rename.taken));
  rename.Add("evidence", JsonString(report.rename.evidence));
  object.Add("rename", rename.Close());

  if (report.flush) {
    const FlushFigures& figures = *report.flush;
    JsonObject flush(1);
    flush.Add("frames", JsonNumber(static_cast<int>(figures.seconds.size())));
    flush.Add("file_bytes", JsonNumber(figures.bytesEach));
    flush.Add("median_seconds", JsonNumber(MedianOf(figures.seconds)));
    flush.Add("worst_seconds", JsonNumber(WorstOf(figures.seconds)));
    object.Add("flush", flush.Close());
  } else {
    object.Add("flush", "null");
  }

  std::string cases = "[";
  for (std::size_t i = 0; i < report.cases.size(); ++i)
    cases += (i ? ",\n    " : "\n    ") + JsonCase(report.cases[i]);
  cases += report.cases.empty() ? "]" : "\n  ]";
  object.Add("cases", cases);
  object.Add("all_hold",
             report.interrupted ? "null" : JsonBool(EverythingThatAppliesHolds(report)));
  AddInterruptionMembers(object, report.interrupted);
  return object.Close() + "\n";
}
