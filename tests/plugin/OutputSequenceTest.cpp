// The output entry point as a host calls it, through the built DLL: a save
// path that is relative is taken from the current folder as the export
// starts, whatever the host does to its current folder meanwhile, on one
// core, on two and on all.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "plugin/OutputJob.h"
#include "plugin/OutputPluginTable.h"
#include "tests/plugin/LoadedPlugin.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrameCount = 12;
std::vector<std::uint16_t> frame(4 * 4 * kHf64WordsPerPixel, 0x3C00);
void* GetFrame(int, std::uint32_t) { return frame.data(); }

// The folder the host moves to in the middle of the export.
fs::path elsewhere;
bool MoveAwayAtFrameThree(int currentIndex, int) {
  if (currentIndex == 3) SetCurrentDirectoryW(elsewhere.wstring().c_str());
  return true;
}

std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(OutputSequenceTest, RelativeSavePathKeepsToTheFolderCurrentAtTheStart) {
  const PluginLoadResult loaded = LoadBuiltPlugin();
  ASSERT_TRUE(loaded.ok);
  const fs::path root =
      fs::temp_directory_path() / ("pevrosa-relative-" + std::to_string(GetCurrentProcessId()) +
                                   "-" + std::to_string(GetTickCount64()));
  DWORD_PTR processMask = 0;
  DWORD_PTR systemMask = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask));
  const std::wstring startedIn = fs::current_path().wstring();
  const int allCores = std::popcount(static_cast<std::uint64_t>(processMask));
  for (const int cores : {1, 2, allCores}) {
    SCOPED_TRACE(testing::Message() << cores << " cores");
    // The process keeps to its lowest `cores` cores, as the user or the
    // editor may keep it; the plug-in encodes on as many.
    DWORD_PTR mask = 0;
    for (int bit = 0, kept = 0; bit < 64 && kept < cores; ++bit) {
      if ((processMask >> bit & 1) != 0) mask |= DWORD_PTR{1} << bit, ++kept;
    }
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), mask));
    const fs::path start = root / ("start-" + std::to_string(cores));
    elsewhere = root / ("elsewhere-" + std::to_string(cores));
    fs::create_directories(start);
    fs::create_directories(elsewhere);
    ASSERT_TRUE(SetCurrentDirectoryW(start.wstring().c_str()));

    const std::wstring savePath = L"seq.png";
    OutputJob job = MakeExportJob(savePath, 4, 4, kFrameCount, GetFrame);
    job.reportProgress = MoveAwayAtFrameThree;
    EXPECT_TRUE(loaded.plugin.table->outputEntry(&job));
    SetCurrentDirectoryW(startedIn.c_str());

    std::vector<std::string> expected;
    for (int i = 0; i < kFrameCount; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "seq_%05d.png", i);
      expected.push_back(name);
    }
    EXPECT_EQ(NamesIn(start), expected);
    EXPECT_EQ(NamesIn(elsewhere), std::vector<std::string>{});
  }
  SetProcessAffinityMask(GetCurrentProcess(), processMask);
  FreeLibrary(loaded.plugin.module);
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

}  // namespace
