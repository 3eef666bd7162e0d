#include "naming/FrameNameReason.h"

std::string_view FrameNameReasonToken(FrameNameReason reason) {
  switch (reason) {
    case FrameNameReason::named: return "named";
    case FrameNameReason::savePathTooLong: return "save_path_too_long";
    case FrameNameReason::baseNameTooLong: return "name_too_long";
    case FrameNameReason::extensionTooLong: return "extension_too_long";
    case FrameNameReason::refusedNumberFormat: return "refused_number_format";
    case FrameNameReason::characterNotAllowed: return "character_not_allowed";
    case FrameNameReason::componentNotAllowed: return "component_not_allowed";
    case FrameNameReason::numberTextTooLong: return "number_text_too_long";
    case FrameNameReason::framePathTooLong: return "path_too_long";
    case FrameNameReason::deviceName: return "device_name";
  }
  return "named";
}

std::u16string FrameNameReasonText(FrameNameReason reason) {
  switch (reason) {
    case FrameNameReason::named: return u"the frame has its name";
    case FrameNameReason::savePathTooLong:
      return u"the save path is longer than the plug-in's limit of 4095 characters";
    case FrameNameReason::baseNameTooLong:
      return u"the save path's name before its extension is longer than the plug-in's limit of "
             u"259 characters";
    case FrameNameReason::extensionTooLong:
      return u"the save path's extension is longer than the plug-in's limit of 259 characters";
    case FrameNameReason::refusedNumberFormat:
      return u"the plug-in does not take the number format: it takes " +
             std::u16string(kAcceptedNumberFormats);
    case FrameNameReason::characterNotAllowed:
      return u"the number format adds a character that Windows allows in no file name "
             u"(: * ? \" < > | or a control character)";
    case FrameNameReason::componentNotAllowed:
      return u"the number format makes . or .. a folder of the frame's path, which would put "
             u"the frame outside the save path's folder";
    case FrameNameReason::numberTextTooLong:
      return u"the number format makes a frame number longer than the plug-in's limit of 259 "
             u"characters";
    case FrameNameReason::framePathTooLong:
      return u"the frame's path is longer than the plug-in's limit of 4095 characters";
    case FrameNameReason::deviceName:
      return u"Windows takes the frame's file name for a device (as CON, PRN, AUX, NUL, COM1, "
             u"LPT1), not a file";
  }
  return u"the frame has its name";
}

std::uint32_t SystemErrorOfFrameNameReason(FrameNameReason reason) {
  switch (reason) {
    case FrameNameReason::named: return 0;
    case FrameNameReason::savePathTooLong:
    case FrameNameReason::baseNameTooLong:
    case FrameNameReason::extensionTooLong:
    case FrameNameReason::numberTextTooLong:
    case FrameNameReason::framePathTooLong: return kErrorFileNameExceedsRange;
    case FrameNameReason::refusedNumberFormat:
    case FrameNameReason::characterNotAllowed:
    case FrameNameReason::componentNotAllowed:
    case FrameNameReason::deviceName: return kErrorInvalidName;
  }
  return kErrorInvalidName;
}

bool IsFrameNamingError(std::uint32_t systemError) {
  return systemError == kErrorInvalidName || systemError == kErrorFileNameExceedsRange;
}
