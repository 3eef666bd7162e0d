#include "settings/ConfigDialogMessages.h"

#include "settings/ExportSettings.h"

std::intptr_t HandleConfigDialogMessage(const DialogServices& services, void* dialog,
                                        unsigned message, std::uintptr_t wParam,
                                        std::intptr_t /*lParam*/) {
  if (message == kInitDialogMessage) {
    services.setItemText(dialog, kNumberFormatEditId, exportSettings.numberFormat);
    services.checkButton(dialog, kDivideByAlphaCheckboxId,
                         exportSettings.divideRgbByAlpha != 0 ? kButtonChecked : kButtonUnchecked);
    return 1;
  }
  if (message != kCommandMessage) {
    return 0;
  }
  // Only the control id counts; the notification code in the high word and
  // lParam do not.
  const int commandId = static_cast<int>(wParam & 0xFFFF);
  if (commandId == kOkCommandId) {
    // The edit's text goes straight into the setting, cut to its capacity.
    services.getItemText(dialog, kNumberFormatEditId, exportSettings.numberFormat,
                         static_cast<int>(kNumberFormatCapacity));
    exportSettings.divideRgbByAlpha =
        services.isButtonChecked(dialog, kDivideByAlphaCheckboxId) == kButtonChecked ? 1 : 0;
    services.endDialog(dialog, kOkCommandId);
  } else if (commandId == kCancelCommandId) {
    services.endDialog(dialog, kCancelCommandId);
  }
  return 0;
}
