// The record that Windows is given to put a frame in place, byte by byte,
// against FILE_RENAME_INFO as Microsoft documents it for SetFileInformationByHandle
// (FileRenameInfo, class 3, and FileRenameInfoEx, class 22): on 64-bit
// Windows the flags (or ReplaceIfExists) at 0, RootDirectory at 8, null,
// FileNameLength at 16, in bytes and without the terminator, and the name at
// 20, terminated; the buffer is the name's offset plus its bytes and the
// terminator. Wine 8 knows no class 22, so a mistake there would show only on
// Windows, where it fails every frame.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "encode/FileRenameRecord.h"
#include "encode/GdiplusFrameWriter.h"

namespace {

// The documented layout on 64-bit Windows, and the headers' agreeing with it.
constexpr std::size_t kFlagsAt = 0;
constexpr std::size_t kRootDirectoryAt = 8;
constexpr std::size_t kFileNameLengthAt = 16;
constexpr std::size_t kFileNameAt = 20;
static_assert(offsetof(FILE_RENAME_INFO, Flags) == kFlagsAt);
static_assert(offsetof(FILE_RENAME_INFO, ReplaceIfExists) == kFlagsAt);
static_assert(offsetof(FILE_RENAME_INFO, RootDirectory) == kRootDirectoryAt);
static_assert(offsetof(FILE_RENAME_INFO, FileNameLength) == kFileNameLengthAt);
static_assert(offsetof(FILE_RENAME_INFO, FileName) == kFileNameAt);
static_assert(FILE_RENAME_FLAG_REPLACE_IF_EXISTS == 1 && FILE_RENAME_FLAG_POSIX_SEMANTICS == 2);
static_assert(FileRenameInfo == 3);

template <typename Value>
Value ReadAt(const std::vector<unsigned char>& bytes, std::size_t offset) {
  Value value{};
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

std::wstring LongFolder() { return std::wstring(40, L'd') + L"\\" + std::wstring(250, L'e'); }

// The forms that the file calls are given: a full path below MAX_PATH, and
// beyond it the "\\?\" form of a drive's path and of a share's.
const std::wstring kTargets[] = {
    L"C:\\out\\shot_00000.png",
    L"Z:\\tmp\\s\u00e9quence \u30b7\u30e7\u30c3\u30c8\\shot_00012.png",
    L"\\\\?\\C:\\" + LongFolder() + L"\\shot_00000.png",
    L"\\\\?\\UNC\\server\\share\\" + LongFolder() + L"\\shot_00000.png",
};

TEST(FileRenameRecordTest, EitherClassIsLaidOutAsDocumented) {
  for (const bool posix : {true, false}) {
    for (const std::wstring& target : kTargets) {
      SCOPED_TRACE(testing::Message() << (posix ? "FileRenameInfoEx " : "FileRenameInfo ")
                                      << target.size() << " characters");
      const FileRenameRecord record = BuildFileRenameRecord(target, posix);
      const std::vector<unsigned char>& bytes = record.bytes;
      const std::size_t nameBytes = target.size() * 2;
      EXPECT_EQ(record.informationClass, posix ? 22 : 3);
      ASSERT_EQ(bytes.size(), kFileNameAt + nameBytes + 2);
      if (posix) {
        EXPECT_EQ(ReadAt<std::uint32_t>(bytes, kFlagsAt), 3u) << "replace, with POSIX semantics";
      } else {
        EXPECT_EQ(bytes[kFlagsAt], 1) << "ReplaceIfExists";
        EXPECT_EQ(ReadAt<std::uint32_t>(bytes, kFlagsAt), 1u) << "the rest of the union is zero";
      }
      EXPECT_EQ(ReadAt<std::uint32_t>(bytes, 4), 0u) << "padding";
      EXPECT_EQ(ReadAt<std::uint64_t>(bytes, kRootDirectoryAt), 0u) << "RootDirectory";
      EXPECT_EQ(ReadAt<std::uint32_t>(bytes, kFileNameLengthAt), nameBytes);
      EXPECT_EQ(
          std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + kFileNameAt), target.size()),
          target);
      EXPECT_EQ(ReadAt<std::uint16_t>(bytes, kFileNameAt + nameBytes), 0) << "the terminator";
      EXPECT_EQ(std::wcslen(reinterpret_cast<const wchar_t*>(bytes.data() + kFileNameAt)),
                target.size())
          << "no zero within the name";
    }
  }
}

// What the rename hands SetFileInformationByHandle, caught by a stand-in.
struct CaughtCall {
  FILE_INFO_BY_HANDLE_CLASS informationClass;
  std::vector<unsigned char> bytes;
};
std::vector<CaughtCall> caughtCalls;
DWORD renameError = 0;  // 0: the rename works

BOOL WINAPI CatchCall(HANDLE, FILE_INFO_BY_HANDLE_CLASS informationClass, LPVOID information,
                      DWORD bufferSize) {
  const auto* const bytes = static_cast<const unsigned char*>(information);
  caughtCalls.push_back({informationClass, std::vector<unsigned char>(bytes, bytes + bufferSize)});
  if (informationClass == FileDispositionInfo || renameError == 0) return TRUE;
  SetLastError(renameError);
  return FALSE;
}

bool MarkedForDeletion(const CaughtCall& call) {
  EXPECT_EQ(call.informationClass, FileDispositionInfo);
  EXPECT_EQ(call.bytes.size(), sizeof(FILE_DISPOSITION_INFO));
  return call.bytes.at(0) != 0;
}

std::wstring NameIn(const CaughtCall& call) {
  return std::wstring(reinterpret_cast<const wchar_t*>(call.bytes.data() + kFileNameAt),
                      ReadAt<std::uint32_t>(call.bytes, kFileNameLengthAt) / 2);
}

// The record names the target in the form that the other file calls take:
// the path itself below MAX_PATH, its "\\?\" form from there on, and a
// share's "\\?\UNC\" form. The deletion mark is cleared for the rename and
// set again when it is refused.
TEST(FileRenameRecordTest, TheRenameNamesTheTargetAsTheFileCallsDoAndMovesTheMark) {
  const std::wstring wideLongFolder = LongFolder();
  const std::u16string longFolder(wideLongFolder.begin(), wideLongFolder.end());
  struct Case {
    std::u16string path;
    std::wstring named;
  };
  const Case cases[] = {
      {u"C:\\out\\shot_00000.png", L"C:\\out\\shot_00000.png"},
      {u"C:\\" + longFolder + u"\\shot_00000.png",
       L"\\\\?\\C:\\" + LongFolder() + L"\\shot_00000.png"},
      {u"\\\\server\\share\\" + longFolder + u"\\shot_00000.png",
       L"\\\\?\\UNC\\server\\share\\" + LongFolder() + L"\\shot_00000.png"},
  };
  for (const bool posix : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (posix ? "POSIX " : "plain ") << c.path.size());
      caughtCalls.clear();
      renameError = 0;
      int file = 0;
      std::uint32_t systemError = 0;
      EXPECT_EQ(RenameFileOverThrough(CatchCall, &file, c.path.c_str(), posix, &systemError),
                RenameResult::renamed);
      ASSERT_EQ(caughtCalls.size(), 2u);
      EXPECT_FALSE(MarkedForDeletion(caughtCalls[0]));
      EXPECT_EQ(caughtCalls[1].informationClass, posix ? 22 : 3);
      EXPECT_EQ(NameIn(caughtCalls[1]), c.named);
      EXPECT_EQ(caughtCalls[1].bytes, BuildFileRenameRecord(c.named, posix).bytes);
    }
  }
}

// Only "invalid parameter" and "not supported" (and "invalid function")
// send the writer to the plain rename; a refusal is waited out; anything
// else fails the frame. Whichever it is, the writer is given Windows' own
// code, to pass on.
TEST(FileRenameRecordTest, EachAnswerOfWindowsIsReadAsTheWriterNeedsIt) {
  const struct {
    DWORD error;
    RenameResult result;
  } cases[] = {
      {ERROR_ACCESS_DENIED, RenameResult::accessDenied},
      {ERROR_SHARING_VIOLATION, RenameResult::sharingViolation},
      {ERROR_INVALID_PARAMETER, RenameResult::notSupported},
      {ERROR_INVALID_FUNCTION, RenameResult::notSupported},
      {ERROR_NOT_SUPPORTED, RenameResult::notSupported},
      {ERROR_PATH_NOT_FOUND, RenameResult::failed},
      {ERROR_DISK_FULL, RenameResult::failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    caughtCalls.clear();
    renameError = c.error;
    int file = 0;
    std::uint32_t systemError = 0;
    EXPECT_EQ(
        RenameFileOverThrough(CatchCall, &file, u"C:\\out\\shot_00000.png", true, &systemError),
        c.result);
    EXPECT_EQ(systemError, c.error);
    ASSERT_EQ(caughtCalls.size(), 3u);
    EXPECT_FALSE(MarkedForDeletion(caughtCalls[0]));
    EXPECT_TRUE(MarkedForDeletion(caughtCalls[2])) << "marked again after the refusal";
  }
}

}  // namespace
