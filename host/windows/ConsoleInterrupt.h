// Ctrl+C, Ctrl+Break and the console window closing, answered by the host
// while a command that can stop part way runs, so that it stops where it
// can clean up after itself: the first asks the command to stop at its
// next look, a second ends the process at once. Outside that, the system
// ends the process as it always does.
#pragma once

#include <optional>

#include "host/core/Interruption.h"

// While one lives, the host answers the console's interrupts itself. They
// nest: an export inside bench keeps bench's, and what came before it.
struct CatchingInterrupts {
  CatchingInterrupts();
  ~CatchingInterrupts();
  CatchingInterrupts(const CatchingInterrupts&) = delete;
  CatchingInterrupts& operator=(const CatchingInterrupts&) = delete;
};

// What asked the command to stop, once something has; nothing before.
std::optional<InterruptCause> InterruptAsked();

// --abort-after: asks the command to stop as Ctrl+C does.
void AskToStopAsByCtrlC();
