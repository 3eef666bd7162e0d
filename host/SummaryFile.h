// --summary-json FILE: the export's summary for scripts. The file is
// opened before the export, so that one that cannot be written stops the
// run before it spends any time, and an earlier run's summary never stands
// in for this one: a run that stops before its summary leaves no file.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

struct SummaryFile {
  std::u16string path;
  std::FILE* file = nullptr;  // open until the summary is written

  SummaryFile() = default;
  SummaryFile(const SummaryFile&) = delete;
  SummaryFile& operator=(const SummaryFile&) = delete;
  ~SummaryFile();  // a file still open holds no summary: it is removed
};

// Creates or empties the file at path; false after saying why not.
bool OpenSummaryFile(const std::u16string& path, SummaryFile& summary);

// Writes the summary and closes the file; false after saying why not.
bool WriteSummaryFile(SummaryFile& summary, std::string_view json);
