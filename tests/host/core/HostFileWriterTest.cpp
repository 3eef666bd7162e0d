#include "host/core/HostFileWriter.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <string>

#include "host/core/HostArguments.h"
#include "host/core/MessageText.h"

namespace {

// A folder of files in memory, answering as Windows does: a new file is
// refused at any name already there (a file, a folder or a link alike), an
// open file that is not renamed goes when it is closed, and a rename
// replaces a file at the target.
struct FakeDisk {
  std::map<std::u16string, std::string> entries;  // path -> bytes; "<folder>" for a folder
  std::deque<std::uint32_t> randomNumbers;
  struct OpenFile {
    std::u16string path;
    std::string bytes;
    bool renamed = false;
  };
  std::map<int, OpenFile> open;
  int nextHandle = 1;
  int namesDrawn = 0;
  // The step that fails, with the error it fails with.
  std::optional<HostFileStep> failingStep;
  bool randomFails = false;
  bool removalFails = false;
  std::uint32_t error = 112;  // ERROR_DISK_FULL
};
FakeDisk g_disk;

void* Handle(int id) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(id)); }
int Id(void* file) { return static_cast<int>(reinterpret_cast<std::intptr_t>(file)); }

bool Fails(HostFileStep step, std::uint32_t* error) {
  if (g_disk.failingStep != step) return false;
  *error = g_disk.error;
  return true;
}

constexpr HostFilePlatform kFakePlatform = {
    .drawRandomNumber =
        [](std::uint32_t* number, std::uint32_t* error) {
          if (g_disk.randomFails || g_disk.randomNumbers.empty()) {
            *error = 0x57;
            return false;
          }
          ++g_disk.namesDrawn;
          *number = g_disk.randomNumbers.front();
          g_disk.randomNumbers.pop_front();
          return true;
        },
    .createNewFile =
        [](const char16_t* path, void** file, std::uint32_t* error) {
          if (g_disk.entries.contains(path)) {
            *error = 80;  // ERROR_FILE_EXISTS
            return NewHostFileResult::nameTaken;
          }
          if (Fails(HostFileStep::creating, error)) return NewHostFileResult::failed;
          g_disk.entries[path] = "";
          g_disk.open[g_disk.nextHandle] = {path, "", false};
          *file = Handle(g_disk.nextHandle++);
          return NewHostFileResult::created;
        },
    .writeBytes =
        [](void* file, const void* bytes, std::size_t size, std::uint32_t* error) {
          if (Fails(HostFileStep::writing, error)) return false;
          FakeDisk::OpenFile& open = g_disk.open.at(Id(file));
          open.bytes.append(static_cast<const char*>(bytes), size);
          g_disk.entries[open.path] = open.bytes;
          return true;
        },
    .flushFile = [](void*, std::uint32_t* error) { return !Fails(HostFileStep::flushing, error); },
    .renameFileOver =
        [](void* file, const char16_t* target, std::uint32_t* error) {
          if (Fails(HostFileStep::renaming, error)) return false;
          FakeDisk::OpenFile& open = g_disk.open.at(Id(file));
          const auto there = g_disk.entries.find(target);
          if (there != g_disk.entries.end() && there->second == "<folder>") {
            *error = 5;
            return false;
          }
          g_disk.entries.erase(open.path);
          g_disk.entries[target] = open.bytes;
          open.path = target;
          open.renamed = true;
          return true;
        },
    .closeFile =
        [](void* file) {
          const FakeDisk::OpenFile open = g_disk.open.at(Id(file));
          g_disk.open.erase(Id(file));
          if (!open.renamed) g_disk.entries.erase(open.path);
        },
    .removeFile =
        [](const char16_t* path, std::uint32_t* error) {
          const auto there = g_disk.entries.find(path);
          if (there == g_disk.entries.end()) return RemovedHostFile::nothingThere;
          if (there->second == "<folder>") return RemovedHostFile::folderThere;
          if (g_disk.removalFails) {
            *error = 5;
            return RemovedHostFile::failed;
          }
          g_disk.entries.erase(there);
          return RemovedHostFile::removed;
        },
    .refusesFile =
        [](const char16_t* path, std::uint32_t* error) {
          const auto there = g_disk.entries.find(path);
          if (there == g_disk.entries.end() || there->second != "<folder>") return false;
          *error = 5;
          return true;
        },
};

std::u16string ErrorText(std::uint32_t error) { return u"(error " + DecimalText(error) + u")"; }

const std::u16string kTarget = u"D:\\out\\run.json";

class HostFileWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_disk = FakeDisk{};
    g_disk.randomNumbers = {0x0000002A, 0xDEADBEEF, 0x12345678};
  }
  void TearDown() override { EXPECT_TRUE(g_disk.open.empty()) << "a file was left open"; }
};

TEST_F(HostFileWriterTest, TheTargetHoldsTheWholeFileAndNothingElseIsLeft) {
  g_disk.entries[kTarget] = "an earlier run's summary";
  HostFile file;
  ASSERT_TRUE(BeginHostFile(kFakePlatform, kTarget, file));
  // Beside the target, under the plug-in's form of a temporary name.
  EXPECT_EQ(file.temporaryPath, u"D:\\out\\~Pevrosa-0000002a.tmp");
  EXPECT_EQ(HostTemporaryPath(u"run.json", 1), u"~Pevrosa-00000001.tmp");  // the current folder
  EXPECT_EQ(g_disk.entries.at(kTarget), "an earlier run's summary");
  ASSERT_TRUE(WriteHostFileText(file, "{\"a\": "));
  ASSERT_TRUE(WriteHostFileText(file, ""));
  ASSERT_TRUE(WriteHostFileText(file, "1}\n"));
  ASSERT_TRUE(FinishHostFile(file));
  EXPECT_EQ(g_disk.entries, (std::map<std::u16string, std::string>{{kTarget, "{\"a\": 1}\n"}}));
}

TEST_F(HostFileWriterTest, NamesThatSomethingHasAreLeftAloneAndTheNextIsDrawn) {
  // A link, a file and a folder made in advance at names it might draw.
  g_disk.entries[u"D:\\out\\~Pevrosa-0000002a.tmp"] = "a link to a file elsewhere";
  g_disk.entries[u"D:\\out\\~Pevrosa-deadbeef.tmp"] = "<folder>";
  const std::map<std::u16string, std::string> before = g_disk.entries;
  HostFile file;
  ASSERT_TRUE(BeginHostFile(kFakePlatform, kTarget, file));
  EXPECT_EQ(file.temporaryPath, u"D:\\out\\~Pevrosa-12345678.tmp");
  ASSERT_TRUE(WriteHostFileText(file, "whole"));
  ASSERT_TRUE(FinishHostFile(file));
  std::map<std::u16string, std::string> expected = before;
  expected[kTarget] = "whole";
  EXPECT_EQ(g_disk.entries, expected);
}

TEST_F(HostFileWriterTest, EveryNameTakenGivesUpAfterItsAttempts) {
  g_disk.randomNumbers.assign(kHostFileNameAttempts + 1, 7);
  g_disk.entries[u"D:\\out\\~Pevrosa-00000007.tmp"] = "someone else's";
  HostFile file;
  EXPECT_FALSE(BeginHostFile(kFakePlatform, kTarget, file));
  EXPECT_EQ(g_disk.namesDrawn, kHostFileNameAttempts);
  ASSERT_TRUE(file.failure);
  EXPECT_EQ(file.failure->step, HostFileStep::creating);
  EXPECT_EQ(file.failure->systemError, 80u);
  EXPECT_EQ(g_disk.entries.size(), 1u);
}

TEST_F(HostFileWriterTest, AFailureOnTheWayLeavesNothingAtEitherNameAndSaysWhy) {
  struct Case {
    std::optional<HostFileStep> failingStep;  // none: the random numbers fail
    bool earlierFile;
    std::u16string_view text;
  };
  const Case cases[] = {
      {std::nullopt, false,
       u"cannot create the summary file \"D:\\out\\run.json\": (error 87); nothing is left at its "
       u"name"},
      {HostFileStep::creating, true,
       u"cannot create the summary file \"D:\\out\\run.json\": (error 112); the earlier file at "
       u"its name was removed"},
      {HostFileStep::writing, false,
       u"cannot write the summary file \"D:\\out\\run.json\": (error 112); nothing is left at its "
       u"name"},
      {HostFileStep::writing, true,
       u"cannot write the summary file \"D:\\out\\run.json\": (error 112); the earlier file at its "
       u"name was removed"},
      {HostFileStep::flushing, true,
       u"cannot write the summary file \"D:\\out\\run.json\" out to the disk: (error 112); the "
       u"earlier file at its name was removed"},
      {HostFileStep::renaming, true,
       u"cannot put the summary file \"D:\\out\\run.json\" in place: (error 112); the earlier "
       u"file at its name was removed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.text));
    SetUp();
    g_disk.failingStep = c.failingStep;
    g_disk.randomFails = !c.failingStep;
    if (c.earlierFile) g_disk.entries[kTarget] = "an earlier run's summary";
    g_disk.entries[u"D:\\out\\other.txt"] = "not ours";
    {
      HostFile file;
      const bool written = BeginHostFile(kFakePlatform, kTarget, file) &&
                           WriteHostFileText(file, "{}\n") && FinishHostFile(file);
      EXPECT_FALSE(written);
      EXPECT_EQ(file.file, nullptr);
      EXPECT_EQ(Utf8(HostFileFailureText(file, u"the summary file", ErrorText)), Utf8(c.text));
      // Later calls neither write nor hide the first reason.
      EXPECT_FALSE(WriteHostFileText(file, "more"));
      EXPECT_FALSE(FinishHostFile(file));
    }
    EXPECT_EQ(g_disk.entries,
              (std::map<std::u16string, std::string>{{u"D:\\out\\other.txt", "not ours"}}));
  }
}

TEST_F(HostFileWriterTest, ARunThatStopsBeforeItsFileIsWholeLeavesNoneOfItOrOfAnEarlierOne) {
  g_disk.entries[kTarget] = "an earlier run's summary";
  {
    HostFile file;
    ASSERT_TRUE(BeginHostFile(kFakePlatform, kTarget, file));
    ASSERT_TRUE(WriteHostFileText(file, "half of"));
  }  // as when the run returns early
  EXPECT_TRUE(g_disk.entries.empty());
}

// A folder at the target is refused before any work, and is not the host's
// to remove.
TEST_F(HostFileWriterTest, AFolderAtTheTargetIsRefusedBeforeTheFileIsBegun) {
  g_disk.entries[kTarget] = "<folder>";
  HostFile file;
  EXPECT_FALSE(BeginHostFile(kFakePlatform, kTarget, file));
  EXPECT_EQ(g_disk.namesDrawn, 0);
  EXPECT_EQ(Utf8(HostFileFailureText(file, u"the summary file", ErrorText)),
            "cannot create the summary file \"D:\\out\\run.json\": (error 5); a folder has its "
            "name");
  EXPECT_EQ(g_disk.entries, (std::map<std::u16string, std::string>{{kTarget, "<folder>"}}));
}

TEST_F(HostFileWriterTest, AnEarlierFileThatCannotBeRemovedIsNamed) {
  g_disk.entries[kTarget] = "an earlier run's summary";
  g_disk.failingStep = HostFileStep::writing;
  g_disk.removalFails = true;
  HostFile file;
  ASSERT_TRUE(BeginHostFile(kFakePlatform, kTarget, file));
  EXPECT_FALSE(WriteHostFileText(file, "{}"));
  EXPECT_EQ(Utf8(HostFileFailureText(file, u"the clip", ErrorText)),
            "cannot write the clip \"D:\\out\\run.json\": (error 112); the earlier file at its "
            "name could not be removed either: (error 5)");
}

TEST(ExitStatusAfterFiles, OnlyASuccessfulRunTurnsIntoAFileFailure) {
  struct Case {
    int runStatus;
    bool filesWritten;
    int status;
  };
  const Case cases[] = {
      {kExitSuccess, true, kExitSuccess},
      {kExitSuccess, false, kExitOtherFailure},
      {kExitPluginFailed, false, kExitPluginFailed},
      {kExitInterrupted, false, kExitInterrupted},
      {kExitOtherFailure, false, kExitOtherFailure},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExitStatusAfterFiles(c.runStatus, c.filesWritten), c.status)
        << c.runStatus << " " << c.filesWritten;
}

}  // namespace
