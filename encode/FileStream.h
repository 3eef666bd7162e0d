// A COM stream over an open file, for GDI+'s save to a stream: the PNG
// goes into the file that the writer holds open, and GDI+ never opens a
// name of its own. Windows only.
#pragma once

#include <windows.h>
// objidl.h needs what windows.h declares.
#include <objidl.h>

// A new stream at the start of `file`, which stays open and the caller's;
// the caller releases the stream. Null when no memory is had. The first
// system error code that a write or a change of size gave is kept in
// *writeError, which the caller presets to 0 and which must outlive the
// stream's use.
IStream* CreateFileStream(HANDLE file, DWORD* writeError);
