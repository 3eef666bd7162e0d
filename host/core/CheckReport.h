// What check found in one folder, for the user (one line a behaviour) and
// for scripts (JSON), both made from this one record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/core/CheckCases.h"
#include "host/core/Interruption.h"
#include "host/core/SummaryIdentity.h"

// FlushFileBuffers timed on files written as the plug-in writes its frames.
struct FlushFigures {
  std::uint64_t bytesEach = 0;
  std::vector<double> seconds;  // one a file
};
double MedianOf(std::vector<double> values);  // 0 for none
double WorstOf(const std::vector<double>& values);

struct CheckReport {
  SummaryIdentity identity;
  std::u16string folder;
  std::u16string fileSystem;  // "NTFS"; empty when the volume does not say
  std::u16string volume;      // its root, "C:\"
  std::u16string driveType;   // "fixed", "removable", "network", ...
  RenameTaken rename;
  std::optional<FlushFigures> flush;   // not measured when one case ran alone
  std::u16string flushNotMeasured;     // why not, when every case ran
  std::vector<CheckCaseResult> cases;  // those that ran to their verdict
  // Where an interrupt stopped check: a case, or "flush" before them.
  std::optional<Interruption> interrupted;
};

// Whether every behaviour that applies and could be tried holds.
bool EverythingThatAppliesHolds(const CheckReport& report);

// The exit status: 6 interrupted, 1 when a case does not hold, 5 when no
// case could be tried, else 0.
int CheckExitStatus(const CheckReport& report);

// No line of the prose is wider than this, but the folder's own: what
// does not fit is cut, and is whole in the JSON.
inline constexpr std::size_t kCheckLineWidth = 100;

// The report printed at the end, each line ending in a newline: the
// machine and the folder, then one line a behaviour, its verdict and, where
// it is not as promised, why, then what they come to, unless check was
// interrupted before it came to an end.
std::u16string FormatCheckProse(const CheckReport& report);

// The same as one JSON object in UTF-8, ending in a newline.
std::string FormatCheckJson(const CheckReport& report);
