// Why a frame of an export gets no file of its own, as the naming rules
// decide it: one closed list, each reason with a fixed token for scripts,
// a text for people and the system error code that the plug-in leaves for
// its caller. The plug-in decides the reason once, where it names the
// frame; a host that reports it looks it up here and works nothing out
// again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class FrameNameReason {
  named,                // the frame has its path
  savePathTooLong,      // the save path is over 4095 characters
  baseNameTooLong,      // the save path's name before its extension is over 259
  extensionTooLong,     // the save path's extension is over 259
  refusedNumberFormat,  // the number format is not one that is accepted
  characterNotAllowed,  // the number format adds a character Windows allows in no name
  componentNotAllowed,  // the number format makes a part of the path "." or ".."
  numberTextTooLong,    // the frame's number text is over 259 characters
  framePathTooLong,     // the frame's path is over 4095 characters
  deviceName,           // Windows takes the frame's file name for a device
};

// What the number format may hold, in words, for a message that refuses one.
inline constexpr std::u16string_view kAcceptedNumberFormats =
    u"literal text, %% for a percent sign and at most one integer conversion such as %05d "
    u"(flags -+ #0, a width, a precision; d i u x X o)";

// A stable name for scripts: "refused_number_format".
std::string_view FrameNameReasonToken(FrameNameReason reason);

// The reason in words, to follow a frame's path and a colon:
// "Windows takes the file name for a device (as CON, PRN, AUX, NUL, COM1, LPT1), not a file".
std::u16string FrameNameReasonText(FrameNameReason reason);

// Windows' ERROR_INVALID_NAME and ERROR_FILENAME_EXCED_RANGE: the codes a
// function that refuses a name leaves as its last error.
inline constexpr std::uint32_t kErrorInvalidName = 123;
inline constexpr std::uint32_t kErrorFileNameExceedsRange = 206;

// The last error that the plug-in leaves when a frame gets no file for
// `reason`: kErrorFileNameExceedsRange for a text too long, else
// kErrorInvalidName. 0 for `named`.
std::uint32_t SystemErrorOfFrameNameReason(FrameNameReason reason);

// True for a last error that a naming reason leaves, so that the reason is
// found again by naming the frames, never by a look at the disk.
bool IsFrameNamingError(std::uint32_t systemError);
