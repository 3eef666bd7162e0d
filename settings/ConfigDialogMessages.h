// The settings dialog's message handling, written against the few dialog
// services it needs so that it runs and is tested without Windows. The Win32
// dialog procedure in ConfigDialog.cpp hands every message to it.
#pragma once

#include <cstdint>

// Control ids in the dialog template "CONFIG".
inline constexpr int kNumberFormatEditId = 100;
inline constexpr int kDivideByAlphaCheckboxId = 101;

// The Win32 values the handler works with, so portable code needs no windows.h.
inline constexpr unsigned kInitDialogMessage = 0x0110;  // WM_INITDIALOG
inline constexpr unsigned kCommandMessage = 0x0111;     // WM_COMMAND
inline constexpr int kOkCommandId = 1;                  // IDOK
inline constexpr int kCancelCommandId = 2;              // IDCANCEL
inline constexpr unsigned kButtonUnchecked = 0;         // BST_UNCHECKED
inline constexpr unsigned kButtonChecked = 1;           // BST_CHECKED

// The dialog services, one pointer each: SetDlgItemTextW, GetDlgItemTextW,
// CheckDlgButton, IsDlgButtonChecked and EndDialog. Their results are not
// looked at, so the seam drops them.
struct DialogServices {
  void (*setItemText)(void* dialog, int itemId, const char16_t* text);
  void (*getItemText)(void* dialog, int itemId, char16_t* buffer, int capacity);
  void (*checkButton)(void* dialog, int buttonId, unsigned checkState);
  unsigned (*isButtonChecked)(void* dialog, int buttonId);
  void (*endDialog)(void* dialog, std::intptr_t result);
};

// One message of the dialog procedure: WM_INITDIALOG shows the settings, OK
// stores both and ends the dialog with 1, Cancel ends it with 2 and stores
// nothing. Returns the dialog procedure's result (TRUE only for
// WM_INITDIALOG, so the dialog manager sets the focus).
std::intptr_t HandleConfigDialogMessage(const DialogServices& services, void* dialog,
                                        unsigned message, std::uintptr_t wParam,
                                        std::intptr_t lParam);
