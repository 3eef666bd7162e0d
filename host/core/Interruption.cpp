#include "host/core/Interruption.h"

std::u16string_view InterruptCauseText(InterruptCause cause) {
  switch (cause) {
    case InterruptCause::ctrlC: return u"Ctrl+C";
    case InterruptCause::ctrlBreak: return u"Ctrl+Break";
    case InterruptCause::consoleClosed: return u"the console window closed";
    case InterruptCause::abortAfter: return u"--abort-after, as by Ctrl+C";
  }
  return u"";
}

std::string_view InterruptCauseToken(InterruptCause cause) {
  switch (cause) {
    case InterruptCause::ctrlC: return "ctrl_c";
    case InterruptCause::ctrlBreak: return "ctrl_break";
    case InterruptCause::consoleClosed: return "console_closed";
    case InterruptCause::abortAfter: return "abort_after";
  }
  return "";
}

void AddInterruptionMembers(JsonObject& object, const std::optional<Interruption>& interruption) {
  object.Add("interrupted", JsonBool(interruption.has_value()));
  if (!interruption) {
    for (const char* name : {"interrupted_in", "interrupted_by", "interrupted_by_text"})
      object.Add(name, "null");
    return;
  }
  object.Add("interrupted_in", JsonString(interruption->in));
  object.Add("interrupted_by", JsonToken(InterruptCauseToken(interruption->by)));
  object.Add("interrupted_by_text", JsonString(InterruptCauseText(interruption->by)));
}

std::u16string InterruptedLine(std::u16string_view command, std::u16string_view kind,
                               const Interruption& interruption, std::u16string_view what) {
  std::u16string line = u"pevrosa-host: ";
  line += command;
  line += u" interrupted (";
  line += InterruptCauseText(interruption.by);
  line += u") in ";
  line += kind;
  line += u" " + interruption.in;
  if (!what.empty()) {
    line += u"; ";
    line += what;
  }
  return line;
}
