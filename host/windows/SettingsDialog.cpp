#include "host/windows/SettingsDialog.h"

#include <cwchar>

#include "host/windows/HostOutput.h"
#include "host/windows/Win32.h"

namespace {

constexpr wchar_t kWindowClass[] = L"PevrosaHostWindow";

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

constexpr int kNumberFormatEdit = 100;
constexpr int kDivideCheckbox = 101;
constexpr UINT kPollMilliseconds = 10;
constexpr int kGiveUpAfterPolls = 300;  // 3 s without a dialog that has both controls

// The timer callback takes no context: what it is to fill in waits here.
struct DialogFill {
  const std::optional<std::u16string>* numberFormat = nullptr;
  std::optional<bool> divideRgbByAlpha;
  UINT_PTR timer = 0;
  int polls = 0;
  bool filled = false;
  bool gaveUp = false;
};
DialogFill g_fill;

bool IsDialogWindow(HWND window) {
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  return std::wcscmp(className, L"#32770") == 0;
}

BOOL CALLBACK FindSettingsDialog(HWND window, LPARAM found) {
  if (IsDialogWindow(window) && GetDlgItem(window, kNumberFormatEdit) &&
      GetDlgItem(window, kDivideCheckbox)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK FindAnyDialog(HWND window, LPARAM found) {
  if (IsDialogWindow(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

// Runs inside the dialog's modal loop, which dispatches our thread's timer.
VOID CALLBACK FillDialog(HWND, UINT, UINT_PTR, DWORD) {
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindSettingsDialog, reinterpret_cast<LPARAM>(&dialog));
  if (!dialog) {
    if (++g_fill.polls < kGiveUpAfterPolls) return;
    // Some other dialog, or none that we can use: close it rather than hang.
    KillTimer(nullptr, g_fill.timer);
    g_fill.gaveUp = true;
    EnumThreadWindows(GetCurrentThreadId(), FindAnyDialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog) PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return;
  }
  KillTimer(nullptr, g_fill.timer);
  if (*g_fill.numberFormat)
    SetDlgItemTextW(dialog, kNumberFormatEdit, AsWide(**g_fill.numberFormat));
  if (g_fill.divideRgbByAlpha)
    CheckDlgButton(dialog, kDivideCheckbox, *g_fill.divideRgbByAlpha ? BST_CHECKED : BST_UNCHECKED);
  g_fill.filled = true;
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

}  // namespace

HWND CreateHostWindow() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = HostWindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassW(&windowClass);  // fails harmlessly when already registered

  const HWND window = CreateWindowExW(0, kWindowClass, L"pevrosa-host", WS_OVERLAPPEDWINDOW, 0, 0,
                                      360, 300, nullptr, nullptr, instance, nullptr);
  if (window) {
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
  }
  return window;
}

bool SetSettingsThroughDialog(const LoadedPlugin& plugin, HWND owner,
                              const std::optional<std::u16string>& numberFormat,
                              std::optional<bool> divideRgbByAlpha, std::u16string& error) {
  if (!plugin.table->configDialogEntry) {
    error = u"the plug-in has no settings dialog";
    return false;
  }
  g_fill = DialogFill{};
  g_fill.numberFormat = &numberFormat;
  g_fill.divideRgbByAlpha = divideRgbByAlpha;
  g_fill.timer = SetTimer(nullptr, 0, kPollMilliseconds, FillDialog);
  if (!g_fill.timer) {
    error = u"no timer for filling in the dialog";
    return false;
  }
  plugin.table->configDialogEntry(owner, plugin.module);
  if (!g_fill.filled && !g_fill.gaveUp) KillTimer(nullptr, g_fill.timer);
  // A WM_TIMER already queued for the killed timer must not fire later.
  MSG stale;
  while (PeekMessageW(&stale, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
  }
  if (g_fill.filled) return true;
  error = g_fill.gaveUp ? u"the plug-in's dialog has no number format field (id 100) and "
                          u"divide checkbox (id 101)"
                        : u"the plug-in's settings dialog did not open";
  return false;
}

bool ApplyExportSettings(const HostArguments& arguments, const LoadedPlugin& plugin) {
  const bool scripted = arguments.numberFormat || arguments.divideRgbByAlpha;
  if (!arguments.openConfigDialog && !scripted) return true;
  if (!plugin.table->configDialogEntry) {
    PrintError(u"pevrosa-host: the plug-in has no settings dialog\n");
    return false;
  }
  const HWND window = CreateHostWindow();
  bool ok = true;
  if (arguments.openConfigDialog) plugin.table->configDialogEntry(window, plugin.module);
  if (scripted) {
    std::u16string error;
    ok = SetSettingsThroughDialog(plugin, window, arguments.numberFormat,
                                  arguments.divideRgbByAlpha, error);
    if (!ok) PrintError(u"pevrosa-host: cannot set the settings: " + error + u"\n");
  }
  // The window stays until the process ends: under Wine with no window
  // manager (Xvfb), hiding a captioned window waits two seconds for one.
  return ok;
}
