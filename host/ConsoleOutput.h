// Text to the console, or as UTF-8 when the output is a file or a pipe.
#pragma once

#include <string_view>

void PrintOut(std::u16string_view text);
void PrintError(std::u16string_view text);

// Progress goes to the standard error. Each call replaces the line; the last
// one ends it.
void ShowProgressLine(std::string_view line, bool last);
// Whether the standard error is an interactive console, where redrawing
// often is cheap and welcome.
bool ProgressGoesToConsole();
