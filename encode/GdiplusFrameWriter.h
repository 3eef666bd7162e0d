// The frame writer's platform operations over the real GDI+ and kernel32.
// Windows only.
#pragma once

#include <windows.h>

#include <cstdint>

#include "encode/FrameWriterPlatform.h"

const FrameWriterPlatform& GdiplusFrameWriterPlatform();

// SetFileInformationByHandle, or a stand-in that tests put in its place.
using SetFileInformationCall = BOOL(WINAPI*)(HANDLE file,
                                             FILE_INFO_BY_HANDLE_CLASS informationClass,
                                             LPVOID information, DWORD bufferSize);

// The platform's renameFileOver with every file information call (the
// deletion mark, then the rename) made through `setInformation`.
RenameResult RenameFileOverThrough(SetFileInformationCall setInformation, void* file,
                                   const char16_t* path, bool posixSemantics,
                                   std::uint32_t* systemError);
