/*
 * Wraps WriteContactSheet with a message for each outcome: an empty list or a failed sheet is
 * reported on the standard error and gives false, a drawn sheet is announced with its counts.
 */
#include "host/ExportContactSheet.h"

#include "host/ConsoleOutput.h"
#include "host/ContactSheet.h"
#include "host/MessageText.h"

bool DrawContactSheetOrSay(const std::vector<std::u16string>& framePaths,
                           const std::u16string& sheetPath) {
  if (framePaths.empty()) {
    PrintError(u"pevrosa-host: no contact sheet: no frame files were written\n");
    return false;
  }
  const ContactSheetResult sheet = WriteContactSheet(framePaths, sheetPath);
  if (!sheet.ok) {
    PrintError(u"pevrosa-host: no contact sheet: " + sheet.error + u"\n");
    return false;
  }
  // Unreadable frames do not make the sheet a failure; their number is added only when it is not
  // zero.
  PrintOut(u"Contact sheet: " + sheetPath + u" (" + DecimalText(sheet.shown) + u" of " +
           DecimalText(framePaths.size()) + u" frames" +
           (sheet.failed ? u", " + DecimalText(sheet.failed) + u" unreadable" : u"") + u")\n");
  return true;
}
