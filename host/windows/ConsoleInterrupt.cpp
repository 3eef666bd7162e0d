#include "host/windows/ConsoleInterrupt.h"

#include <windows.h>

#include <atomic>

#include "host/core/HostArguments.h"
#include "host/windows/HostOutput.h"

namespace {

// The handler runs on a thread of the system's own, one for each event.
std::atomic<int> g_interrupts{0};
std::atomic<int> g_cause{0};  // an InterruptCause, once g_interrupts > 0
int g_nesting = 0;            // on the command's thread only

void Ask(InterruptCause cause) {
  int none = 0;
  g_cause.compare_exchange_strong(none, static_cast<int>(cause) + 1);
}

BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      Ask(event == CTRL_C_EVENT ? InterruptCause::ctrlC : InterruptCause::ctrlBreak);
      if (g_interrupts.fetch_add(1) > 0) {
        // The user asked twice: no more waiting for the command.
        PrintError(u"\npevrosa-host: interrupted again: stopped at once\n");
        TerminateProcess(GetCurrentProcess(), kExitInterrupted);
      }
      return TRUE;
    case CTRL_CLOSE_EVENT:
      // The system ends the process once this returns, or after a few
      // seconds: the command uses them to stop and clean up, and its own
      // exit ends this thread with it.
      Ask(InterruptCause::consoleClosed);
      g_interrupts.fetch_add(1);
      Sleep(INFINITE);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

CatchingInterrupts::CatchingInterrupts() {
  if (g_nesting++ > 0) return;
  g_interrupts = 0;
  g_cause = 0;
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

CatchingInterrupts::~CatchingInterrupts() {
  if (--g_nesting == 0) SetConsoleCtrlHandler(OnConsoleControl, FALSE);
}

std::optional<InterruptCause> InterruptAsked() {
  const int cause = g_cause;
  if (cause == 0) return std::nullopt;
  return static_cast<InterruptCause>(cause - 1);
}

void AskToStopAsByCtrlC() {
  Ask(InterruptCause::abortAfter);
  // A real Ctrl+C afterwards is then the user's second.
  g_interrupts.fetch_add(1);
}
