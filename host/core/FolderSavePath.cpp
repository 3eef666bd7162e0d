/*
 * Names frames 0 and 1 through FramePathOf and puts the results into the warning as examples.
 */
#include "host/core/FolderSavePath.h"

#include "host/core/FrameFileNames.h"

std::u16string FolderSavePathWarning(const std::u16string& savePath,
                                     std::u16string_view numberFormat) {
  std::u16string text = u"the save path \"" + savePath + u"\" is a folder; ";
  const std::u16string first = FramePathOf(savePath, numberFormat, 0);
  if (first.empty()) return text + u"the plug-in can name no frame file from it";
  text += u"the frames go beside it, as " + first;
  const std::u16string second = FramePathOf(savePath, numberFormat, 1);
  // A number format without a conversion gives both frames the same path, which is then shown
  // once.
  if (!second.empty() && second != first) text += u", " + second + u", ...";
  return text;
}
