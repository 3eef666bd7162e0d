// The last error that the output entry point leaves when it returns false,
// through the built DLL as a host calls it: the code of the failure that
// ended the export, read right after the call, as after any Win32 function
// that returns BOOL. A format that would put frames outside the save folder
// or name no file is refused before anything is asked for or made.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "encode/FrameSaveResult.h"
#include "encode/FrameWriter.h"
#include "encode/RenamePauses.h"
#include "host/windows/SettingsDialog.h"
#include "naming/FrameNameReason.h"
#include "plugin/OutputJob.h"
#include "plugin/OutputPluginTable.h"
#include "tests/plugin/LoadedPlugin.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrameCount = 3;
std::vector<std::uint16_t> frame(4 * 4 * kHf64WordsPerPixel, 0x3C00);

// What the host was asked, by the plug-in.
int callbacks = 0;
bool deliverFrames = true;
void* GetFrame(int, std::uint32_t) {
  ++callbacks;
  return deliverFrames ? frame.data() : nullptr;
}
bool IsAborted() {
  ++callbacks;
  return false;
}
bool ReportProgress(int, int) {
  ++callbacks;
  return true;
}

// Every file and folder under `root`, by its path from there.
std::set<std::wstring> Everything(const fs::path& root) {
  std::set<std::wstring> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    found.insert(fs::relative(entry.path(), root).wstring());
  }
  return found;
}

// The earlier frame 0 of the case's folder, which a case puts in the way.
fs::path FrameZero(const fs::path& folder) { return folder / L"shot_00000.png"; }

void PutAFile(const fs::path& path) {
  const HANDLE file = CreateFileW(path.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, "earlier", 7, &written, nullptr);
  CloseHandle(file);
}

struct Case {
  const char* what;
  std::u16string numberFormat = u"_%05d";
  // Where the save path points, from the case's folder.
  std::wstring saveName = L"shot.png";
  std::set<DWORD> lastErrors;          // one of these; more than one where Windows and Wine differ
  bool refusedBeforeAnyFrame = false;  // no callback, and nothing made anywhere
  std::function<void(const fs::path& folder)> prepare{};
  bool deliverFrames = true;
};

class LastErrorTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    loaded_ = LoadBuiltPlugin();
    ASSERT_TRUE(loaded_.ok);
    window_ = CreateHostWindow();
    root_ =
        fs::temp_directory_path() / ("pevrosa-last-error-" + std::to_string(GetCurrentProcessId()) +
                                     "-" + std::to_string(GetTickCount64()));
    fs::create_directories(root_);
  }
  static void TearDownTestSuite() {
    if (loaded_.ok) FreeLibrary(loaded_.plugin.module);
    if (window_ != nullptr) DestroyWindow(window_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Runs the case in a folder of its own two levels below a root of its
  // own, and checks the result, the last error and what was made.
  static void Run(const Case& c) {
    SCOPED_TRACE(c.what);
    std::u16string error;
    ASSERT_TRUE(
        SetSettingsThroughDialog(loaded_.plugin, window_, c.numberFormat, std::nullopt, error))
        << fs::path(error).string();
    const fs::path root = root_ / std::to_string(caseNumber_++);
    const fs::path folder = root / L"parent" / L"seq";
    fs::create_directories(folder);
    if (c.prepare) c.prepare(folder);
    const std::set<std::wstring> before = Everything(root);

    const std::wstring savePath = (folder / c.saveName).wstring();
    OutputJob job = MakeExportJob(savePath, 4, 4, kFrameCount, GetFrame);
    job.isAborted = IsAborted;
    job.reportProgress = ReportProgress;
    callbacks = 0;
    deliverFrames = c.deliverFrames;
    SetLastError(ERROR_SUCCESS);
    const bool exported = loaded_.plugin.table->outputEntry(&job);
    const DWORD lastError = GetLastError();

    EXPECT_FALSE(exported);
    EXPECT_EQ(c.lastErrors.count(lastError), 1u) << "last error " << lastError;
    if (c.refusedBeforeAnyFrame) {
      EXPECT_EQ(callbacks, 0) << "the host was called";
      EXPECT_EQ(Everything(root), before) << "something was made";
    } else {
      EXPECT_GT(callbacks, 0);
    }
    for (const std::wstring& name : Everything(root)) {
      EXPECT_EQ(name.find(L"~Pevrosa-"), std::wstring::npos) << "a temporary file is left";
    }
    // So that the folder can be removed at the end.
    SetFileAttributesW(FrameZero(folder).wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
  }

  static inline PluginLoadResult loaded_;
  static inline HWND window_ = nullptr;
  static inline fs::path root_;
  static inline int caseNumber_ = 0;
};

// Each of the writer's failures at frame 0, and a frame the host did not
// give: the code Windows gave, or the writer's own for what it refuses.
TEST_F(LastErrorTest, EachFailureOfAFrameLeavesItsCode) {
  const Case cases[] = {
      {.what = "the save folder is missing",
       .saveName = L"missing\\shot.png",
       .lastErrors = {ERROR_PATH_NOT_FOUND}},
      {.what = "a folder at the frame's name",
       .lastErrors = {kErrorDirectoryNotSupported},
       .prepare = [](const fs::path& folder) { fs::create_directory(FrameZero(folder)); }},
      {.what = "a read-only file at the frame's name",
       .lastErrors = {kErrorFileReadOnly},
       .prepare =
           [](const fs::path& folder) {
             PutAFile(FrameZero(folder));
             SetFileAttributesW(FrameZero(folder).wstring().c_str(), FILE_ATTRIBUTE_READONLY);
           }},
      {.what = "no frame from the host",
       .lastErrors = {13},  // ERROR_INVALID_DATA
       .deliverFrames = false},
      {.what = "a number text too long for a name",
       .numberFormat = u"_%0300d",
       .lastErrors = {kErrorFileNameExceedsRange}},
  };
  for (const Case& c : cases) Run(c);
}

// Another program holds frame 0's earlier file open, sharing nothing, for
// longer than the writer waits: the rename's own refusal is left. Windows'
// rename with POSIX semantics answers a sharing violation; Wine knows only
// the plain rename, which answers access denied.
TEST_F(LastErrorTest, AFileHeldPastThePausesLeavesTheRenamesRefusal) {
  HANDLE held = INVALID_HANDLE_VALUE;
  const Case c = {.what = "held open without sharing",
                  .lastErrors = {ERROR_SHARING_VIOLATION, ERROR_ACCESS_DENIED},
                  .prepare = [&held](const fs::path& folder) {
                    PutAFile(FrameZero(folder));
                    held = CreateFileW(FrameZero(folder).wstring().c_str(), GENERIC_READ, 0,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
                    ASSERT_NE(held, INVALID_HANDLE_VALUE);
                  }};
  const ULONGLONG start = GetTickCount64();
  Run(c);
  CloseHandle(held);
  int pauses = 0;
  for (const int pause : kRenamePausesMilliseconds) pauses += pause;
  EXPECT_GE(GetTickCount64() - start, static_cast<ULONGLONG>(pauses) * 9 / 10)
      << "the rename was not waited for";
}

// Formats that are refused, or that would put frames outside the save
// folder or name something other than a file, refuse the export before the
// host is asked for anything and before anything is made, in the folder,
// its parent or anywhere else.
TEST_F(LastErrorTest, ARefusedFormatLeavesInvalidNameWithNoCallbackAndNothingMade) {
  for (const char16_t* format :
       {u"%s", u"%d\\..\\..\\out", u"\\..\\%d", u"_%05d:x", u"a*b%d", u"a|%d", u"_%05d%d"}) {
    Run({.what = "refused",
         .numberFormat = format,
         .lastErrors = {kErrorInvalidName},
         .refusedBeforeAnyFrame = true});
  }
}

}  // namespace
