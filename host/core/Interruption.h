// What stopped a command part way, and where: the host's word for it in
// the prose and the JSON of bench and check, and what stopped an export.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/core/JsonText.h"

enum class InterruptCause {
  ctrlC,
  ctrlBreak,
  consoleClosed,  // the console window was closed
  abortAfter,     // --abort-after, which stands in for Ctrl+C
};

// "Ctrl+C", "Ctrl+Break", "the console window closed", "--abort-after, as by Ctrl+C".
std::u16string_view InterruptCauseText(InterruptCause cause);
// The same as a fixed token for scripts: "ctrl_c", "ctrl_break",
// "console_closed", "abort_after".
std::string_view InterruptCauseToken(InterruptCause cause);

// Where a command stopped, once something stopped it: the name of the
// phase or case it was in (the one that --abort-after takes), and why.
struct Interruption {
  std::u16string in;
  InterruptCause by = InterruptCause::ctrlC;
};

// The one line that says where a command stopped, without its newline:
// "pevrosa-host: bench interrupted (Ctrl+C) in phase one-core; <what>",
// where kind is "phase" or "case".
std::u16string InterruptedLine(std::u16string_view command, std::u16string_view kind,
                               const Interruption& interruption, std::u16string_view what);

// The JSON's members for it, the same in bench's and check's summaries:
// "interrupted" (true or false), "interrupted_in" (the phase or case),
// "interrupted_by" (the token) and "interrupted_by_text" (its words), the
// last three null when nothing stopped the command.
void AddInterruptionMembers(JsonObject& object, const std::optional<Interruption>& interruption);
