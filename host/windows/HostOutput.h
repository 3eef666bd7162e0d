// What the host writes out: text to the console, or as UTF-8 when the
// output is a file or a pipe; the progress line; and a JSON file for
// scripts (--summary-json), which exists only once it is complete.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "host/core/HostFileWriter.h"
#include "host/core/SummaryIdentity.h"
#include "host/windows/PluginLibrary.h"

void PrintOut(std::u16string_view text);
void PrintError(std::u16string_view text);

// Progress goes to the standard error. Each call replaces the line; the last
// one ends it.
void ShowProgressLine(std::string_view line, bool last);
// Whether the standard error is an interactive console, where redrawing
// often is cheap and welcome.
bool ProgressGoesToConsole();

// The JSON file is begun before the run does its work, so that one that
// cannot be written stops the run before it spends any time. It is a host
// file (HostFileWriter.h): whole at its name once written, and a run that
// stops before writing it leaves none there, nor an earlier run's.
using SummaryFile = HostFile;

// Begins the file at path (made full); true without doing anything when
// path is empty (no file asked for); false after saying why not.
bool OpenSummaryFile(const std::u16string& path, SummaryFile& summary);

// Writes the summary and puts it in place; false after saying why not.
bool WriteSummaryFile(SummaryFile& summary, std::string_view json);

// What every summary says of the host's surroundings: the plug-in (its path
// made full, and its table's display name and information text) and the
// system it runs on. Read once the plug-in is loaded.
SummaryIdentity QuerySummaryIdentity(const LoadedPlugin& plugin, const std::u16string& pluginPath);
