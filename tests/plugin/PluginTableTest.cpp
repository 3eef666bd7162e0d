// The descriptor as a host sees it: the library loaded from its file, the
// record read through the export, every entry point called once.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "host/core/MessageText.h"
#include "plugin/OutputJob.h"
#include "plugin/OutputPluginTable.h"
#include "tests/plugin/LoadedPlugin.h"

namespace {

// The record and the eight bytes the plug-in keeps zero after it.
using TableBytes = std::array<std::uint8_t, sizeof(OutputPluginTable) + 8>;

TableBytes ReadTableBytes(const OutputPluginTable* table) {
  TableBytes bytes;
  std::memcpy(bytes.data(), table, bytes.size());
  return bytes;
}

class PluginTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const PluginLoadResult loaded = LoadBuiltPlugin();
    ASSERT_TRUE(loaded.ok) << Utf8(loaded.error);
    plugin = loaded.plugin.module;
    getTable = loaded.plugin.getTable;
    table = loaded.plugin.table;
  }
  void TearDown() override {
    if (plugin != nullptr) FreeLibrary(plugin);
  }

  bool IsInPluginImage(const void* address) const {
    MEMORY_BASIC_INFORMATION info{};
    return VirtualQuery(address, &info, sizeof info) != 0 && info.AllocationBase == plugin;
  }
  DWORD ProtectionOf(const void* address) const {
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(address, &info, sizeof info);
    return info.Protect;
  }

  HMODULE plugin = nullptr;
  GetOutputPluginTableFunction getTable = nullptr;
  const OutputPluginTable* table = nullptr;
};

TEST_F(PluginTableTest, OneRecordFoundByNameAndByOrdinal) {
  auto byOrdinal = reinterpret_cast<GetOutputPluginTableFunction>(
      reinterpret_cast<void*>(GetProcAddress(plugin, MAKEINTRESOURCEA(1))));
  EXPECT_EQ(byOrdinal, getTable);
  EXPECT_EQ(getTable(), table);
  EXPECT_EQ(getTable(), table);
}

TEST_F(PluginTableTest, FlagsPaddingAndTheBytesAfterTheRecord) {
  const TableBytes bytes = ReadTableBytes(table);
  EXPECT_EQ(table->flags, 1);
  for (std::size_t offset : {4u, 5u, 6u, 7u, 56u, 57u, 58u, 59u, 60u, 61u, 62u, 63u}) {
    EXPECT_EQ(bytes[offset], 0) << "byte " << offset;
  }
}

TEST_F(PluginTableTest, NameAndInformationTexts) {
  EXPECT_EQ(std::u16string(table->displayName), u"Pevrosa");
  EXPECT_EQ(std::u16string(table->information),
            u"Pevrosa v" PEVROSA_PROJECT_VERSION u" by Olvanek");
}

TEST_F(PluginTableTest, FilterListReadsAsTwoPairs) {
  // Read the way a file dialog does: pairs until an empty description.
  std::vector<std::pair<std::u16string, std::u16string>> pairs;
  const HostText* cursor = table->fileFilter;
  while (*cursor != 0 && pairs.size() < 10) {
    std::u16string description = cursor;
    cursor += description.size() + 1;
    std::u16string pattern = cursor;
    cursor += pattern.size() + 1;
    pairs.emplace_back(description, pattern);
  }
  const std::vector<std::pair<std::u16string, std::u16string>> expected = {
      {u"PNG File (*.png)", u"*.png"},
      {u"AllFile (*.*)", u"*.*"},
  };
  EXPECT_EQ(pairs, expected);
  EXPECT_EQ(cursor + 1 - table->fileFilter, 42);  // both final zeros counted
}

TEST_F(PluginTableTest, RecordAndTextsLiveInTheLibraryImage) {
  // Static data of the image: nothing allocated, the texts read-only.
  EXPECT_TRUE(IsInPluginImage(table));
  EXPECT_TRUE(ProtectionOf(table) & (PAGE_READWRITE | PAGE_WRITECOPY));
  for (const HostText* text : {table->displayName, table->fileFilter, table->information}) {
    EXPECT_TRUE(IsInPluginImage(text));
    EXPECT_EQ(ProtectionOf(text), static_cast<DWORD>(PAGE_READONLY));
  }
  for (const void* entry : {reinterpret_cast<const void*>(table->outputEntry),
                            reinterpret_cast<const void*>(table->configDialogEntry),
                            reinterpret_cast<const void*>(table->configTextEntry)}) {
    EXPECT_TRUE(IsInPluginImage(entry));
    EXPECT_TRUE(ProtectionOf(entry) & (PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE));
  }
}

// A two-frame, 2 x 1 job for the output entry point.
std::uint16_t jobFrame[2 * 4] = {0x3C00, 0x0000, 0x0000, 0x3C00, 0x0000, 0x3C00, 0x0000, 0x3800};
int framesFetched = 0;
void* GetJobFrame(int, std::uint32_t formatCode) {
  ++framesFetched;
  return formatCode == kHostFrameFormatHf64 ? jobFrame : nullptr;
}

bool StartsAsPngOfTwoByOne(const std::wstring& path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  std::array<unsigned char, 24> head{};
  file.read(reinterpret_cast<char*>(head.data()), head.size());
  const std::array<unsigned char, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return file && std::equal(signature.begin(), signature.end(), head.begin()) && head[19] == 2 &&
         head[23] == 1;  // IHDR width and height, big-endian
}

TEST_F(PluginTableTest, RecordUnchangedAfterEveryEntryPointAndAnExportWorks) {
  const TableBytes before = ReadTableBytes(table);

  EXPECT_EQ(ConfigTextOf(table), ExpectedConfigText(u"_%05d", true));
  // This program's own module has no dialog template: nothing opens.
  EXPECT_TRUE(table->configDialogEntry(nullptr, GetModuleHandleW(nullptr)));

  const std::wstring directory = MakeFreshTestDirectory(L"pevrosa-table-test-");
  ASSERT_FALSE(directory.empty());
  const std::wstring savePath = directory + L"shot.png";

  const OutputJob job = MakeExportJob(savePath, 2, 1, 2, GetJobFrame);
  framesFetched = 0;
  EXPECT_TRUE(table->outputEntry(&job));
  EXPECT_EQ(framesFetched, 2);
  for (const wchar_t* name : {L"shot_00000.png", L"shot_00001.png"}) {
    EXPECT_TRUE(StartsAsPngOfTwoByOne(directory + name)) << "frame file missing or wrong";
    DeleteFileW((directory + name).c_str());
  }
  RemoveDirectoryW(directory.c_str());

  EXPECT_EQ(getTable(), table);
  EXPECT_EQ(ReadTableBytes(table), before);
}

}  // namespace
