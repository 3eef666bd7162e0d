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
