// Whole exports under Wine whose every frame is put in place on the branch
// that Windows 10 and 11 take: the rename with POSIX semantics
// (FileRenameInfoEx), which Wine 8 does not know. The writer's file calls
// go through a stand-in for SetFileInformationByHandle that checks each
// such record as Windows would need it (flags, RootDirectory, the name's
// length and form, the buffer's size, the deletion mark cleared) and then
// carries it out as the plain rename does. Everything after the rename
// (the rename kept for the export, the pauses, the deletion mark) thus runs
// as on Windows, and the folder must be the reference export's.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "encode/FileRenameRecord.h"
#include "encode/GdiplusFrameWriter.h"
#include "export/ExportFrameSequence.h"
#include "tests/support/FakeHost.h"
#include "tests/support/PrintExportOutcome.h"
#include "tests/support/RecordedPlatform.h"
#include "tests/support/ReferenceExport.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 64;
constexpr int kHeight = 36;
constexpr int kFrameCount = 24;

struct CheckedRenames {
  std::mutex mutex;                // guards everything below
  bool shareRefusesPosix = false;  // class 22 answers access denied, as some shares do
  int posixRenames = 0;
  int plainRenames = 0;
  std::vector<std::string> wrong;
  std::map<HANDLE, bool> markedForDeletion;
  // An earlier frame that another program holds open, sharing nothing,
  // until its renames have been refused twice: let go by the rename itself,
  // so that no test waits on a clock.
  HANDLE heldFile = INVALID_HANDLE_VALUE;
  int refusals = 0;
};
CheckedRenames checked;

template <typename Value>
Value ReadAt(const unsigned char* bytes, std::size_t offset) {
  Value value{};
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

bool IsFullPathForm(std::wstring_view name) {
  const auto drive = [](std::wstring_view path) {
    return path.size() >= 3 && std::iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
  };
  if (name.starts_with(L"\\\\?\\UNC\\")) return name.size() > 8;
  if (name.starts_with(L"\\\\?\\")) return drive(name.substr(4));
  return name.size() < MAX_PATH && drive(name);
}

// What Windows needs of a FileRenameInfoEx record; empty when it is right.
std::string WhatIsWrongWith(HANDLE file, const unsigned char* bytes, DWORD bufferSize) {
  if (bufferSize < sizeof(FILE_RENAME_INFO)) return "a buffer smaller than the record";
  if (ReadAt<std::uint32_t>(bytes, 0) !=
      (FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS)) {
    return "flags other than replace with POSIX semantics";
  }
  if (ReadAt<std::uint64_t>(bytes, 8) != 0) return "a RootDirectory";
  const std::uint32_t nameBytes = ReadAt<std::uint32_t>(bytes, 16);
  if (nameBytes == 0 || nameBytes % 2 != 0) return "an odd or empty FileNameLength";
  if (bufferSize != 20 + nameBytes + 2) return "a buffer size other than the record's";
  const std::wstring_view name(reinterpret_cast<const wchar_t*>(bytes + 20), nameBytes / 2);
  if (ReadAt<std::uint16_t>(bytes, 20 + nameBytes) != 0) return "no terminator";
  if (name.find(L'\0') != std::wstring_view::npos) return "a length beyond the name";
  if (!IsFullPathForm(name)) return "a name not in full-path form";
  if (checked.markedForDeletion[file]) return "a rename while marked for deletion";
  return "";
}

BOOL WINAPI CheckPosixRenameThenRenamePlainly(HANDLE file,
                                              FILE_INFO_BY_HANDLE_CLASS informationClass,
                                              LPVOID information, DWORD bufferSize) {
  if (informationClass == FileDispositionInfo) {
    const std::lock_guard lock(checked.mutex);
    checked.markedForDeletion[file] = static_cast<FILE_DISPOSITION_INFO*>(information)->DeleteFile;
  } else if (informationClass == FileRenameInfo) {
    const std::lock_guard lock(checked.mutex);
    ++checked.plainRenames;
  }
  if (informationClass != kFileRenameInfoEx) {
    return SetFileInformationByHandle(file, informationClass, information, bufferSize);
  }
  const auto* const bytes = static_cast<const unsigned char*>(information);
  {
    const std::lock_guard lock(checked.mutex);
    ++checked.posixRenames;
    const std::string wrong = WhatIsWrongWith(file, bytes, bufferSize);
    if (!wrong.empty()) {
      checked.wrong.push_back(wrong);
      // Not an answer that sends the writer to the plain rename.
      SetLastError(ERROR_GEN_FAILURE);
      return FALSE;
    }
    if (checked.shareRefusesPosix) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  }
  const std::wstring_view name(reinterpret_cast<const wchar_t*>(bytes + 20),
                               ReadAt<std::uint32_t>(bytes, 16) / 2);
  FileRenameRecord plain = BuildFileRenameRecord(name, false);
  if (SetFileInformationByHandle(file, FileRenameInfo, plain.bytes.data(),
                                 static_cast<DWORD>(plain.bytes.size()))) {
    return TRUE;
  }
  const DWORD error = GetLastError();
  const std::lock_guard lock(checked.mutex);
  if (++checked.refusals == 2 && checked.heldFile != INVALID_HANDLE_VALUE) {
    CloseHandle(checked.heldFile);
    checked.heldFile = INVALID_HANDLE_VALUE;
  }
  SetLastError(error);
  return FALSE;
}

const FrameWriterPlatform kCheckedPlatform = [] {
  FrameWriterPlatform platform = GdiplusFrameWriterPlatform();
  platform.renameFileOver = [](void* file, const char16_t* path, bool posixSemantics,
                               std::uint32_t* systemError) {
    return RenameFileOverThrough(CheckPosixRenameThenRenamePlainly, file, path, posixSemantics,
                                 systemError);
  };
  return platform;
}();

std::map<std::string, std::string> FolderContents(const fs::path& directory) {
  std::map<std::string, std::string> contents;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    std::ifstream in(entry.path(), std::ios::binary);
    contents[entry.path().filename().string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return contents;
}

std::string FrameName(int index) {
  char name[32];
  std::snprintf(name, sizeof(name), "shot_%05d.png", index);
  return name;
}

class PosixRenameExport : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = fs::temp_directory_path() / ("pevrosa-posix-" + std::to_string(GetCurrentProcessId()) +
                                         "-" + std::to_string(GetTickCount64()));
    fs::create_directories(root_);
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  void SetUp() override {
    const std::lock_guard lock(checked.mutex);
    checked.posixRenames = checked.plainRenames = 0;
    checked.wrong.clear();
    checked.markedForDeletion.clear();
    checked.shareRefusesPosix = false;
    checked.refusals = 0;
  }

  // An export into a new folder `name`, on `cores` cores, or through the
  // reference export over Wine's own renames when `cores` is 0. With
  // `holdFrame`, an earlier file of that frame is held open until two
  // renames have been refused.
  static ExportOutcome Export(const std::string& name, int cores,
                              const FrameWriterPlatform& platform, int holdFrame = -1) {
    const fs::path folder = root_ / name;
    fs::create_directories(folder);
    ResetFakeHost(kWidth, kHeight, kFrameCount);
    if (holdFrame >= 0) {
      std::ofstream(folder / FrameName(holdFrame), std::ios::binary) << "earlier";
      const HANDLE held =
          CreateFileW((folder / FrameName(holdFrame)).wstring().c_str(), GENERIC_READ, 0, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      EXPECT_NE(held, INVALID_HANDLE_VALUE);
      const std::lock_guard lock(checked.mutex);
      checked.heldFile = held;
    }
    const std::wstring savePath = (folder / L"shot.png").wstring();
    const ExportJob job = MakeFakeHostJob(reinterpret_cast<const char16_t*>(savePath.c_str()));
    const FrameWriterPlatform& recorded = RecordCallsTo(platform);
    ExportOutcome result;
    if (cores == 0) {
      result = ReferenceExport(job, recorded);
    } else {
      const ExportMachine machine = {.writer = &recorded,
                                     .threads = &PlatformWorkerThreads(),
                                     .coreCount = cores,
                                     .availableMemoryBytes = 1ull << 32};
      result = ExportFrameSequence(job, machine);
    }
    {
      const std::lock_guard lock(checked.mutex);
      EXPECT_EQ(checked.heldFile, INVALID_HANDLE_VALUE) << "the held file was never in the way";
      if (checked.heldFile != INVALID_HANDLE_VALUE) CloseHandle(checked.heldFile);
      checked.heldFile = INVALID_HANDLE_VALUE;
    }
    EXPECT_EQ(RecordedLeftovers(), "");
    return result;
  }

  static std::map<std::string, std::string> Folder(const std::string& name) {
    return FolderContents(root_ / name);
  }

  static int Pauses() {
    const std::vector<std::string> calls = RecordedCalls();
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
      return call.starts_with("Pause");
    }));
  }

  static std::vector<int> CoreCounts() {
    return {1, 2, static_cast<int>(std::max(2u, std::thread::hardware_concurrency()))};
  }

  static inline fs::path root_;
};

TEST_F(PosixRenameExport, EveryFrameGoesThroughThePosixRenameAndTheFolderIsTheReferences) {
  ASSERT_EQ(Export("reference", 0, GdiplusFrameWriterPlatform()), ExportOutcome{});
  const auto reference = Folder("reference");
  ASSERT_EQ(reference.size(), static_cast<std::size_t>(kFrameCount));
  for (const int cores : CoreCounts()) {
    SCOPED_TRACE(testing::Message() << cores << " cores");
    SetUp();
    const std::string name = "posix-" + std::to_string(cores);
    EXPECT_EQ(Export(name, cores, kCheckedPlatform), ExportOutcome{});
    const std::lock_guard lock(checked.mutex);
    EXPECT_EQ(checked.wrong, std::vector<std::string>{});
    EXPECT_EQ(checked.posixRenames, kFrameCount);
    EXPECT_EQ(checked.plainRenames, 0);
    EXPECT_TRUE(Folder(name) == reference) << "the folder differs from the reference export's";
  }
}

// An earlier frame held for a moment is waited out on the POSIX branch:
// refused twice, marked for deletion again each time, paused, tried again
// with POSIX semantics, never plainly.
TEST_F(PosixRenameExport, AFrameHeldForAMomentIsWaitedOutOnThePosixBranch) {
  ASSERT_EQ(Export("complete", 0, GdiplusFrameWriterPlatform()), ExportOutcome{});
  const auto complete = Folder("complete");
  for (const int cores : CoreCounts()) {
    SCOPED_TRACE(testing::Message() << cores << " cores");
    SetUp();
    const std::string name = "held-" + std::to_string(cores);
    EXPECT_EQ(Export(name, cores, kCheckedPlatform, 9), ExportOutcome{});
    EXPECT_EQ(Pauses(), 2);
    const std::lock_guard lock(checked.mutex);
    EXPECT_EQ(checked.wrong, std::vector<std::string>{});
    EXPECT_EQ(checked.posixRenames, kFrameCount + 2);
    EXPECT_EQ(checked.plainRenames, 0);
    EXPECT_TRUE(Folder(name) == complete);
  }
}

// A share that refuses the rename with POSIX semantics with access denied,
// where the plain rename works: the first frame finds it out, and every
// frame is put in place plainly.
TEST_F(PosixRenameExport, AShareThatRefusesPosixRenamesWithAccessDeniedGetsPlainOnes) {
  ASSERT_EQ(Export("reference", 0, GdiplusFrameWriterPlatform()), ExportOutcome{});
  const auto reference = Folder("reference");
  for (const int cores : CoreCounts()) {
    SCOPED_TRACE(testing::Message() << cores << " cores");
    SetUp();
    checked.shareRefusesPosix = true;
    const std::string name = "share-" + std::to_string(cores);
    EXPECT_EQ(Export(name, cores, kCheckedPlatform), ExportOutcome{});
    EXPECT_EQ(Pauses(), 0);
    const std::lock_guard lock(checked.mutex);
    EXPECT_EQ(checked.wrong, std::vector<std::string>{});
    EXPECT_EQ(checked.posixRenames, 1);
    EXPECT_EQ(checked.plainRenames, kFrameCount);
    EXPECT_TRUE(Folder(name) == reference);
  }
}

}  // namespace
