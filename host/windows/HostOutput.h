// What the host writes out: text to the console, or as UTF-8 when the
// output is a file or a pipe; the progress line; and a JSON file for
// scripts (--summary-json), which exists only once it is complete.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

void PrintOut(std::u16string_view text);
void PrintError(std::u16string_view text);

// Progress goes to the standard error. Each call replaces the line; the last
// one ends it.
void ShowProgressLine(std::string_view line, bool last);
// Whether the standard error is an interactive console, where redrawing
// often is cheap and welcome.
bool ProgressGoesToConsole();

// The JSON file is opened before the run does its work, so that one that
// cannot be written stops the run before it spends any time, and an earlier
// run's file never stands in for this one: a run that stops before writing
// it leaves no file.
struct SummaryFile {
  std::u16string path;
  std::FILE* file = nullptr;  // open until the summary is written

  SummaryFile() = default;
  SummaryFile(const SummaryFile&) = delete;
  SummaryFile& operator=(const SummaryFile&) = delete;
  ~SummaryFile();  // a file still open holds no summary: it is removed
};

// Creates or empties the file at path (made full first); true without
// doing anything when path is empty (no file asked for); false after saying
// why not.
bool OpenSummaryFile(const std::u16string& path, SummaryFile& summary);

// Writes the summary and closes the file; false after saying why not.
bool WriteSummaryFile(SummaryFile& summary, std::string_view json);
