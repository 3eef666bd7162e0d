// The host's own files written with Win32: the platform under
// host/core/HostFileWriter, and saying on standard error why a file was not
// written.
#pragma once

#include <string>
#include <string_view>

#include "host/core/HostFileWriter.h"

const HostFilePlatform& Win32HostFilePlatform();

// Begins target (made full); false after saying why not.
bool BeginHostFileOrSay(const std::u16string& target, HostFile& file, std::u16string_view what);

// One line on standard error: why `file`, a `what` ("the clip"), was not
// written, with the system's reason.
void SayHostFileFailure(const HostFile& file, std::u16string_view what);

// The whole of bytes at target; false after saying why not.
bool WriteWholeHostFileOrSay(const std::u16string& target, std::string_view bytes,
                             std::u16string_view what);
