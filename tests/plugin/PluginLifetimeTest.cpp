// The built plug-in as a host that keeps loading it treats it: loaded, an
// export run on every core, and unloaded again, thousands of times in one
// process; and a host whose callback throws in the middle of an export.
#include <windows.h>
// tlhelp32.h needs what windows.h declares.
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/windows/ProcessResources.h"
#include "plugin/OutputJob.h"
#include "plugin/OutputPluginTable.h"
#include "tests/plugin/LoadedPlugin.h"

namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 8;

std::vector<std::uint16_t> frame(kWidth* kHeight* kHf64WordsPerPixel, 0x3C00);  // opaque white
void* GetFrame(int, std::uint32_t) { return frame.data(); }

struct ThrownByGetFrame {};
void* GetFrameThrowingAtFive(int frameIndex, std::uint32_t) {
  if (frameIndex == 5) throw ThrownByGetFrame{};
  return frame.data();
}

// The lowest free thread-local-storage slot: a slot taken and never given
// back moves it up.
DWORD LowestFreeTlsSlot() {
  const DWORD slot = TlsAlloc();
  TlsFree(slot);
  return slot;
}

int ThreadsOfThisProcess() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  int threads = 0;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++threads;
  }
  CloseHandle(snapshot);
  return threads;
}

// The threads of this process once the count is `expected`, or after half
// a minute: a thread that has ended may be listed for a moment longer, and
// Wine's thread pool ends an idle worker of its own only 5 s after its last
// task, later still on a busy machine.
int ThreadsOnceSettled(int expected) {
  int threads = ThreadsOfThisProcess();
  for (int wait = 0; wait < 300 && threads != expected; ++wait) {
    Sleep(100);
    threads = ThreadsOfThisProcess();
  }
  return threads;
}

// A new folder for one test's exports, removed with everything in it at
// the end; with a trailing backslash.
struct TestFolder {
  explicit TestFolder(const std::wstring& name)
      : path(std::filesystem::temp_directory_path() /
             (name + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(GetTickCount64()))) {
    std::filesystem::create_directories(path);
  }
  ~TestFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::wstring WithBackslash() const { return path.wstring() + L"\\"; }
  std::filesystem::path path;
};

// Loads the plug-in, exports `frameCount` frames into `directory`, and
// unloads it again; false when anything of it failed.
bool LoadExportAndUnload(const std::wstring& directory, int frameCount,
                         HostGetFrameCallback getFrame = GetFrame) {
  const PluginLoadResult loaded = LoadBuiltPlugin();
  if (!loaded.ok) return false;
  const HMODULE plugin = loaded.plugin.module;
  const OutputPluginTable* const table = loaded.plugin.table;
  const std::wstring savePath = directory + L"shot.png";
  const OutputJob job = MakeExportJob(savePath, kWidth, kHeight, frameCount, getFrame);
  bool exported = false;
  try {
    exported = table->outputEntry(&job);
  } catch (...) {
    FreeLibrary(plugin);
    throw;
  }
  return FreeLibrary(plugin) && exported;
}

TEST(PluginLifetimeTest, LoadingExportingAndUnloadingAgainAndAgainLeavesNothingBehind) {
  const TestFolder folder(L"pevrosa-lifetime");
  const std::wstring directory = folder.WithBackslash();
  // Wine and GDI+ keep what their first uses set up.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(LoadExportAndUnload(directory, 4));
  const DWORD tlsSlot = LowestFreeTlsSlot();
  const std::uint64_t committedBefore = CommittedPrivateBytes();
  const std::uint32_t handles = OpenHandleCount();
  const int threads = ThreadsOfThisProcess();

  for (int cycle = 0; cycle < 2000; ++cycle) {
    ASSERT_TRUE(LoadExportAndUnload(directory, 4)) << "cycle " << cycle;
  }
  const std::uint64_t committedAfter = CommittedPrivateBytes();
  const std::int64_t grown = static_cast<std::int64_t>(committedAfter - committedBefore);
  std::printf("committed private memory: %llu KiB, after 2000 cycles %llu KiB\n",
              static_cast<unsigned long long>(committedBefore / 1024),
              static_cast<unsigned long long>(committedAfter / 1024));
  EXPECT_EQ(LowestFreeTlsSlot(), tlsSlot);
  // A leak of 1 kB a cycle would show as 2 MB; the heap's own growth and
  // Wine's caches stay well under 1 MB.
  EXPECT_LT(grown, std::int64_t{1} << 20) << "committed private memory grew by " << grown / 1024
                                          << " KiB, from " << committedBefore / 1024 << " KiB";
  // A thread still ending holds handles of its own: threads first.
  EXPECT_EQ(ThreadsOnceSettled(threads), threads);
  EXPECT_EQ(OpenHandleCount(), handles);
}

// Callbacks should not throw; one that does must not end the host. The
// exception reaches the host once every worker has been joined, and the
// frames before it are written.
TEST(PluginLifetimeTest, ExceptionFromGetFrameReachesTheHostWithEveryWorkerJoined) {
  const TestFolder folder(L"pevrosa-throwing-host");
  const std::wstring directory = folder.WithBackslash();
  ASSERT_TRUE(LoadExportAndUnload(directory, 1));
  DeleteFileW((directory + L"shot_00000.png").c_str());
  const int threads = ThreadsOfThisProcess();

  EXPECT_THROW(LoadExportAndUnload(directory, 12, GetFrameThrowingAtFive), ThrownByGetFrame);
  EXPECT_EQ(ThreadsOnceSettled(threads), threads);
  std::vector<std::wstring> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
    names.push_back(entry.path().filename().wstring());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::wstring>{L"shot_00000.png", L"shot_00001.png", L"shot_00002.png",
                                       L"shot_00003.png", L"shot_00004.png"}));
}

}  // namespace
