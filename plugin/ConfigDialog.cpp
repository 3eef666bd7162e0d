// The Win32 side of the settings dialog: the dialog services bound to
// user32, the dialog procedure, and the entry point the host calls.
#include "plugin/ConfigDialog.h"

#include <windows.h>

#include "settings/ConfigDialogMessages.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t));
static_assert(WM_INITDIALOG == kInitDialogMessage && WM_COMMAND == kCommandMessage);
static_assert(IDOK == kOkCommandId && IDCANCEL == kCancelCommandId);
static_assert(BST_CHECKED == kButtonChecked && BST_UNCHECKED == kButtonUnchecked);

namespace {

HWND AsWindow(void* dialog) { return static_cast<HWND>(dialog); }

void SetItemText(void* dialog, int itemId, const char16_t* text) {
  SetDlgItemTextW(AsWindow(dialog), itemId, reinterpret_cast<const wchar_t*>(text));
}

void GetItemText(void* dialog, int itemId, char16_t* buffer, int capacity) {
  GetDlgItemTextW(AsWindow(dialog), itemId, reinterpret_cast<wchar_t*>(buffer), capacity);
}

void CheckButton(void* dialog, int buttonId, unsigned checkState) {
  CheckDlgButton(AsWindow(dialog), buttonId, checkState);
}

unsigned IsButtonChecked(void* dialog, int buttonId) {
  return IsDlgButtonChecked(AsWindow(dialog), buttonId);
}

void EndConfigDialog(void* dialog, std::intptr_t result) { EndDialog(AsWindow(dialog), result); }

constexpr DialogServices kUser32DialogServices = {
    SetItemText, GetItemText, CheckButton, IsButtonChecked, EndConfigDialog,
};

INT_PTR CALLBACK ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return HandleConfigDialogMessage(kUser32DialogServices, dialog, message, wParam, lParam);
}

}  // namespace

bool ShowConfigDialog(HostWindowHandle parent, ModuleInstanceHandle instance) {
  // OK, Cancel and a template that is not found all end the same way for the
  // host: the settings say what happened, so the result is not looked at.
  DialogBoxParamW(static_cast<HINSTANCE>(instance), L"CONFIG", static_cast<HWND>(parent),
                  ConfigDialogProc, 0);
  return true;
}
