// Whole exports through the real GDI+ and file system (under Wine): the
// folder an export leaves, names and bytes, and its result must be those of
// the reference export, written the simple way, on 1, 2 and all cores,
// whether it succeeds, is aborted, or fails part way; a frame's name only
// ever holds a complete file, and no temporary file is left.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "encode/GdiplusFrameWriter.h"
#include "export/ExportFrameSequence.h"
#include "naming/BoundedText.h"
#include "settings/ExportSettings.h"
#include "tests/support/FakeHost.h"
#include "tests/support/PrintExportOutcome.h"
#include "tests/support/RecordedPlatform.h"
#include "tests/support/ReferenceExport.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 160;
constexpr int kHeight = 90;
constexpr int kFrameCount = 48;

// Names and bytes of everything in a folder; folders show as "<folder>".
std::map<std::string, std::string> FolderContents(const fs::path& directory) {
  std::map<std::string, std::string> contents;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory()) {
      contents[name] = "<folder>";
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    contents[name] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return contents;
}

std::string FrameName(int index) {
  char name[32];
  std::snprintf(name, sizeof(name), "shot_%05d.png", index);
  return name;
}

std::string Names(const std::map<std::string, std::string>& contents) {
  std::string names;
  for (const auto& [name, bytes] : contents)
    names += name + " (" + std::to_string(bytes.size()) + ") ";
  return names;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// An earlier export's files under every frame name.
void PutAnEarlierExport(const fs::path& directory) {
  for (int i = 0; i < kFrameCount; ++i)
    WriteFile(directory / FrameName(i), "earlier " + FrameName(i));
}

// A file that another program holds open, sharing nothing, as a viewer, a
// thumbnailer or a scanner may.
HANDLE heldFile = INVALID_HANDLE_VALUE;

void HoldOpen(const fs::path& path) {
  heldFile = CreateFileW(path.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(heldFile, INVALID_HANDLE_VALUE);
}

// The export's own pauses between refused renames may run on any worker.
void LetGo() {
  const HANDLE handle = InterlockedExchangePointer(&heldFile, INVALID_HANDLE_VALUE);
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
}

// The held file let go while the export waits to try its refused rename
// again, as a viewer closes it a moment later: held for exactly one
// refusal, however long the frames before it take on a busy machine.
const FrameWriterPlatform kLetGoWhileWaiting = [] {
  FrameWriterPlatform platform = GdiplusFrameWriterPlatform();
  platform.pause = [](int milliseconds) {
    GdiplusFrameWriterPlatform().pause(milliseconds);
    LetGo();
  };
  return platform;
}();

const ExportOutcome kAborted = AbortedExport();
const ExportOutcome kDeviceAtFrame0 = FailedExport(0, {.reason = FrameNameReason::deviceName});

// Windows' rename with POSIX semantics refuses a file held open without
// sharing with a sharing violation; the plain rename, the one Wine has,
// with access denied. Either is the rename's own code, carried as it is.
ExportOutcome AsThisSystemRefuses(ExportOutcome expected, const ExportOutcome& got) {
  const bool refusedForNow =
      expected.failure.reason == ExportFailureReason{FrameSaveResult::renameRefused} &&
      expected.failure.systemError == ERROR_ACCESS_DENIED;
  if (refusedForNow && got.failure.systemError == ERROR_SHARING_VIOLATION) {
    expected.failure.systemError = ERROR_SHARING_VIOLATION;
  }
  return expected;
}

struct Case {
  const char* name;
  ExportOutcome outcome{};  // the same for the reference export and on every core count
  std::function<void(const fs::path&)> prepare{};
  std::u16string format = u"_%05d";
  std::u16string fileName = u"shot.png";
  int abortAtFrame = -1;
  int nullFrameAt = -1;
  const FrameWriterPlatform* writer = &GdiplusFrameWriterPlatform();
  bool waitsForAHeldFile = false;  // some rename must be tried again after a pause
};

class ExportFolderGdiplus : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Named for this process and moment, so that a folder an earlier run
    // could not remove is never in the way.
    root_ = fs::temp_directory_path() / ("pevrosa-folder-" + std::to_string(GetCurrentProcessId()) +
                                         "-" + std::to_string(GetTickCount64()));
    fs::create_directories(root_);
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  // Runs the case into a new folder on `cores` cores, or through the
  // reference export when `cores` is 0.
  static ExportOutcome Export(const Case& c, const fs::path& directory, int cores) {
    fs::create_directories(directory);
    if (c.prepare) c.prepare(directory);
    ResetFakeHost(kWidth, kHeight, kFrameCount);
    BoundedCopy(fakeHost.settings.numberFormat, kNumberFormatCapacity, c.format.c_str());
    fakeHost.abortAtFrame = c.abortAtFrame;
    if (c.nullFrameAt >= 0) fakeHost.nullFrames = {c.nullFrameAt};
    const std::wstring savePath =
        (directory / std::wstring(c.fileName.begin(), c.fileName.end())).wstring();
    const ExportJob job = MakeFakeHostJob(reinterpret_cast<const char16_t*>(savePath.c_str()));
    const FrameWriterPlatform& writer = RecordCallsTo(*c.writer);
    ExportOutcome result;
    if (cores == 0) {
      result = ReferenceExport(job, writer);
    } else {
      const ExportMachine machine = {.writer = &writer,
                                     .threads = &PlatformWorkerThreads(),
                                     .coreCount = cores,
                                     .availableMemoryBytes = 1ull << 32};
      result = ExportFrameSequence(job, machine);
    }
    LetGo();
    EXPECT_EQ(RecordedLeftovers(), "");
    if (c.waitsForAHeldFile) {
      const std::vector<std::string> calls = RecordedCalls();
      EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const std::string& call) {
        return call.starts_with("Pause");
      })) << "no rename was refused: the held file was let go too soon to show anything";
    }
    return result;
  }

  void ExpectTheSameOnEveryCoreCount(const Case& c) {
    SCOPED_TRACE(c.name);
    const fs::path referenceFolder = root_ / (std::string(c.name) + "-reference");
    const ExportOutcome referenceOutcome = Export(c, referenceFolder, 0);
    ASSERT_EQ(referenceOutcome, AsThisSystemRefuses(c.outcome, referenceOutcome));
    const auto reference = FolderContents(referenceFolder);
    for (const int cores :
         {1, 2, static_cast<int>(std::max(2u, std::thread::hardware_concurrency()))}) {
      SCOPED_TRACE(testing::Message() << cores << " cores");
      const fs::path folder = root_ / (std::string(c.name) + "-" + std::to_string(cores));
      EXPECT_EQ(Export(c, folder, cores), referenceOutcome);
      const auto contents = FolderContents(folder);
      EXPECT_TRUE(contents == reference)
          << "got " << Names(contents) << "\nwanted " << Names(reference);
      for (const auto& [name, bytes] : contents) {
        EXPECT_FALSE(name.starts_with("~Pevrosa-")) << "temporary file left: " << name;
      }
    }
  }

  static fs::path Folder(const std::string& name) { return root_ / name; }

  // The files of a complete export, made in this process: each test runs
  // in a process of its own.
  static std::map<std::string, std::string> CompleteExport() {
    const Case complete = {.name = "complete"};
    EXPECT_EQ(Export(complete, Folder("complete"), 1), ExportOutcome{});
    return FolderContents(Folder("complete"));
  }
  static inline fs::path root_;
};

TEST_F(ExportFolderGdiplus, SuccessAbortAndNullFrameLeaveTheOneFrameAtATimeFolder) {
  const Case cases[] = {
      {.name = "success"},
      {.name = "success-over-an-earlier-export", .prepare = PutAnEarlierExport},
      {.name = "abort-at-0", .outcome = kAborted, .abortAtFrame = 0},
      {.name = "abort-at-1", .outcome = kAborted, .abortAtFrame = 1},
      {.name = "abort-at-17",
       .outcome = kAborted,
       .prepare = PutAnEarlierExport,
       .abortAtFrame = 17},
      {.name = "null-frame-at-13",
       .outcome = FailedExport(13, {.reason = FrameNotDelivered{}}),
       .nullFrameAt = 13},
      {.name = "one-name-frame", .format = u"frame"},
      {.name = "one-name-empty", .format = u""},
  };
  for (const Case& c : cases) ExpectTheSameOnEveryCoreCount(c);
  EXPECT_EQ(FolderContents(Folder("abort-at-17-1")).size(), static_cast<std::size_t>(kFrameCount));
  EXPECT_EQ(FolderContents(Folder("one-name-frame-1")).size(), 1u);
}

// A frame whose name cannot take the file fails; the frames before it are
// in place, and the files after it are the earlier export's, untouched.
TEST_F(ExportFolderGdiplus, FrameThatCannotBePutInPlaceKeepsTheEarlierFiles) {
  const Case cases[] = {
      {.name = "folder-in-the-way",
       .outcome = FailedExport(20, {FrameSaveResult::obstacleAtName, kErrorDirectoryNotSupported}),
       .prepare =
           [](const fs::path& directory) {
             PutAnEarlierExport(directory);
             fs::remove(directory / FrameName(20));
             fs::create_directory(directory / FrameName(20));
           }},
      // For longer than the renames wait, about 1.5 s.
      {.name = "held-open-without-sharing",
       .outcome = FailedExport(20, {FrameSaveResult::renameRefused, ERROR_ACCESS_DENIED}),
       .prepare =
           [](const fs::path& directory) {
             PutAnEarlierExport(directory);
             HoldOpen(directory / FrameName(20));
           },
       .waitsForAHeldFile = true},
      // Windows refuses to replace it and Wine would not: it is not
      // replaced on either.
      {.name = "read-only",
       .outcome = FailedExport(20, {FrameSaveResult::obstacleAtName, kErrorFileReadOnly}),
       .prepare =
           [](const fs::path& directory) {
             PutAnEarlierExport(directory);
             SetFileAttributesW((directory / FrameName(20)).wstring().c_str(),
                                FILE_ATTRIBUTE_READONLY);
           }},
  };
  const auto complete = CompleteExport();
  for (const Case& c : cases) {
    ExpectTheSameOnEveryCoreCount(c);
    const auto contents = FolderContents(Folder(std::string(c.name) + "-2"));
    for (int i = 0; i < kFrameCount; ++i) {
      SCOPED_TRACE(FrameName(i));
      if (i < 20) {
        EXPECT_EQ(contents.at(FrameName(i)), complete.at(FrameName(i)));
      } else if (i > 20) {
        EXPECT_EQ(contents.at(FrameName(i)), "earlier " + FrameName(i));
      }
    }
  }
  // So that the folder can be removed at the end.
  for (const char* suffix : {"-reference", "-1", "-2"}) {
    SetFileAttributesW(
        (Folder(std::string("read-only") + suffix) / FrameName(20)).wstring().c_str(),
        FILE_ATTRIBUTE_NORMAL);
  }
}

// Another program opens an earlier export's frame for a moment, sharing
// nothing, as a viewer or a thumbnailer does just after a file changed: the
// frame's rename is tried again until it is let go, and the export ends as
// if nothing had held it.
TEST_F(ExportFolderGdiplus, FrameHeldOpenForAMomentIsReplacedOnceLetGo) {
  const Case c = {.name = "held-for-a-moment",
                  .prepare =
                      [](const fs::path& directory) {
                        PutAnEarlierExport(directory);
                        HoldOpen(directory / FrameName(20));
                      },
                  .writer = &kLetGoWhileWaiting,
                  .waitsForAHeldFile = true};
  ExpectTheSameOnEveryCoreCount(c);
  EXPECT_TRUE(FolderContents(Folder("held-for-a-moment-2")) == CompleteExport());
}

// What another program (an indexer, a scanner, another user with a link
// in mind) tries with every temporary file, the moment it is made and
// again once the frame is in it: open it, rename it away, delete it.
std::mutex intruderMutex;
std::map<void*, std::wstring> temporaryPaths;
int intrusionsTried = 0;
int intrusionsThatWorked = 0;

void TryToIntrude(const std::wstring& path) {
  int worked = 0;
  const HANDLE opened = CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened != INVALID_HANDLE_VALUE) {
    CloseHandle(opened);
    ++worked;
  }
  worked += MoveFileExW(path.c_str(), (path + L".moved").c_str(), 0) != FALSE;
  worked += DeleteFileW(path.c_str()) != FALSE;
  const std::lock_guard lock(intruderMutex);
  intrusionsTried += 3;
  intrusionsThatWorked += worked;
}

const FrameWriterPlatform kIntrudedUpon = [] {
  FrameWriterPlatform platform = GdiplusFrameWriterPlatform();
  platform.createTemporaryFile = [](const char16_t* path, void** file, std::uint32_t* systemError) {
    const NewFileResult result =
        GdiplusFrameWriterPlatform().createTemporaryFile(path, file, systemError);
    if (result == NewFileResult::created) {
      const std::wstring name(reinterpret_cast<const wchar_t*>(path));
      {
        const std::lock_guard lock(intruderMutex);
        temporaryPaths[*file] = name;
      }
      TryToIntrude(name);
    }
    return result;
  };
  platform.saveBitmapToFile = [](void* bitmap, void* file, const EncoderClsid* encoder,
                                 std::uint32_t* systemError) {
    const std::int32_t status =
        GdiplusFrameWriterPlatform().saveBitmapToFile(bitmap, file, encoder, systemError);
    std::wstring name;
    {
      const std::lock_guard lock(intruderMutex);
      name = temporaryPaths[file];
    }
    TryToIntrude(name);
    return status;
  };
  return platform;
}();

// The one handle, shared with nobody, keeps every other program away from
// a temporary file: none of their attempts works, and the export succeeds.
TEST_F(ExportFolderGdiplus, NoOtherProgramCanOpenMoveOrDeleteATemporaryFile) {
  const Case c = {.name = "intruded-upon", .writer = &kIntrudedUpon};
  ExpectTheSameOnEveryCoreCount(c);
  EXPECT_EQ(intrusionsTried, 4 * kFrameCount * 2 * 3);
  EXPECT_EQ(intrusionsThatWorked, 0);
  EXPECT_TRUE(FolderContents(Folder("intruded-upon-2")) == CompleteExport());
}

TEST_F(ExportFolderGdiplus, FramesNamedLikeADeviceAreNotWrittenAndFail) {
  const Case cases[] = {
      {.name = "nul-dotted", .outcome = kDeviceAtFrame0, .fileName = u"nul.v2.png"},
      {.name = "lpt-dotted", .outcome = kDeviceAtFrame0, .fileName = u"LPT1.final.png"},
      {.name = "lpt-spaced", .outcome = kDeviceAtFrame0, .fileName = u"Lpt9 .x.png"},
      {.name = "nul-frame-0",
       .outcome = kDeviceAtFrame0,
       .format = u"%.0d",
       .fileName = u"NUL.png"},
  };
  for (const Case& c : cases) {
    ExpectTheSameOnEveryCoreCount(c);
    EXPECT_TRUE(FolderContents(Folder(std::string(c.name) + "-1")).empty());
    EXPECT_EQ(fakeHost.framesFetched, 1);
  }
}

// Paths from MAX_PATH characters on go to the file functions in their
// "\\?\" form, since a frame's temporary path may be longer than its own.
// Wine takes long plain paths as well, so this shows that the long form
// reaches the same files; Windows' own limit is not shown here.
TEST_F(ExportFolderGdiplus, FramesInAFolderPastMaxPathAreWritten) {
  const std::wstring deep = L"\\\\?\\" + fs::absolute(Folder("long-path")).wstring() + L"\\" +
                            std::wstring(120, L'a') + L"\\" + std::wstring(120, L'b');
  fs::create_directories(Folder("long-path"));
  ASSERT_TRUE(CreateDirectoryW(deep.substr(0, deep.size() - 121).c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
  const Case c = {
      .name = "long-path",
      .fileName = std::u16string(120, u'a') + u"\\" + std::u16string(120, u'b') + u"\\shot.png"};
  ASSERT_GT(fs::absolute(Folder("long-path")).wstring().size() + 256, std::size_t{MAX_PATH});
  EXPECT_EQ(Export(c, Folder("long-path"), 4), ExportOutcome{});
  const auto reference = CompleteExport();
  std::size_t files = 0;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((deep + L"\\*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    ++files;
    EXPECT_TRUE(reference.count(std::string(name.begin(), name.end())) == 1) << "unexpected file";
    DeleteFileW((deep + L"\\" + name).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
  EXPECT_EQ(files, static_cast<std::size_t>(kFrameCount));
  // std::filesystem cannot remove what lies past MAX_PATH.
  RemoveDirectoryW(deep.c_str());
  RemoveDirectoryW(deep.substr(0, deep.size() - 121).c_str());
}

}  // namespace
