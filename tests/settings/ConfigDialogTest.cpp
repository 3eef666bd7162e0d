// The settings dialog driven as a user drives it: the plug-in loaded from its
// file, the dialog opened through the table on this thread, and a second
// thread pressing keys and clicking buttons in it. The program runs in its
// own Wine desktop, so no other dialog takes the focus.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/core/MessageText.h"
#include "plugin/OutputJob.h"
#include "plugin/OutputPluginTable.h"
#include "tests/plugin/LoadedPlugin.h"

namespace {

constexpr wchar_t kDialogTitle[] = L"Pevrosaの設定";
constexpr int kOkButton = IDOK;
constexpr int kCancelButton = IDCANCEL;
constexpr int kFormatEdit = 100;
constexpr int kDivideCheckbox = 101;

bool WaitFor(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The user's side of one opening. After the first failure every further
// step is skipped and the dialog is cancelled, so the test never hangs.
struct User {
  DWORD dialogThread = 0;
  HWND dialog = nullptr;
  std::vector<std::string> failures;
};

bool CanAct(const User& user) { return user.failures.empty(); }

HWND FocusedControl(const User& user) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(user.dialogThread, &info) ? info.hwndFocus : nullptr;
}

int FocusedId(const User& user) {
  HWND focused = FocusedControl(user);
  return focused != nullptr ? GetDlgCtrlID(focused) : 0;
}

std::u16string EditText(const User& user) {
  wchar_t text[512] = {};
  GetDlgItemTextW(user.dialog, kFormatEdit, text, 512);
  return std::u16string(reinterpret_cast<const char16_t*>(text));
}

bool IsBoxChecked(const User& user) {
  return IsDlgButtonChecked(user.dialog, kDivideCheckbox) == BST_CHECKED;
}

// Keystrokes go to the focused control through the dialog's own message
// loop, where the dialog manager handles Tab, Enter and Esc.
void PressKey(const User& user, UINT virtualKey) {
  HWND target = FocusedControl(user);
  if (target == nullptr) target = user.dialog;
  PostMessageW(target, WM_KEYDOWN, virtualKey, 1);
  PostMessageW(target, WM_KEYUP, virtualKey, 0xC0000001);
}

void TabTo(User& user, int controlId) {
  for (int presses = 0; CanAct(user) && FocusedId(user) != controlId; ++presses) {
    const int before = FocusedId(user);
    PressKey(user, VK_TAB);
    if (presses == 4 || !WaitFor([&] { return FocusedId(user) != before; })) {
      user.failures.push_back("Tab never reached control " + std::to_string(controlId));
    }
  }
}

// Types into the focused edit control; Tab selected its text, so typing
// replaces it. '\b' is Backspace.
void Type(User& user, std::u16string_view keys, const std::u16string& expectedText) {
  if (!CanAct(user)) return;
  for (char16_t key : keys) PostMessageW(FocusedControl(user), WM_CHAR, key, 1);
  if (!WaitFor([&] { return EditText(user) == expectedText; })) {
    user.failures.push_back("typing did not give the expected text");
  }
}

void ToggleCheckbox(User& user) {
  TabTo(user, kDivideCheckbox);
  if (!CanAct(user)) return;
  const bool before = IsBoxChecked(user);
  PressKey(user, VK_SPACE);
  if (!WaitFor([&] { return IsBoxChecked(user) != before; })) {
    user.failures.push_back("Space did not toggle the checkbox");
  }
}

void Click(const User& user, int buttonId) {
  if (CanAct(user)) PostMessageW(GetDlgItem(user.dialog, buttonId), BM_CLICK, 0, 0);
}

enum class Dismissal { clickOk, enterInEdit, clickCancel, escape, closeBox, enterOnCancel };

const char* NameOf(Dismissal dismissal) {
  switch (dismissal) {
    case Dismissal::clickOk: return "click OK";
    case Dismissal::enterInEdit: return "Enter in the edit";
    case Dismissal::clickCancel: return "click Cancel";
    case Dismissal::escape: return "Esc";
    case Dismissal::closeBox: return "close box";
    case Dismissal::enterOnCancel: return "Enter on Cancel";
  }
  return "?";
}

void Dismiss(User& user, Dismissal dismissal) {
  switch (dismissal) {
    case Dismissal::clickOk: Click(user, kOkButton); break;
    case Dismissal::clickCancel: Click(user, kCancelButton); break;
    case Dismissal::enterInEdit:
      TabTo(user, kFormatEdit);
      if (CanAct(user)) PressKey(user, VK_RETURN);
      break;
    case Dismissal::enterOnCancel:
      TabTo(user, kCancelButton);
      if (CanAct(user)) PressKey(user, VK_RETURN);
      break;
    case Dismissal::escape:
      if (CanAct(user)) PressKey(user, VK_ESCAPE);
      break;
    case Dismissal::closeBox:
      // What a click on the title bar's close box sends.
      if (CanAct(user)) PostMessageW(user.dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
  }
}

// What the user saw when the dialog had opened.
struct Opening {
  std::u16string format;
  bool checked = false;
  int focusedId = 0;
};

struct DialogRun {
  bool result = false;
  Opening opening;
  std::vector<std::string> failures;
};

class ConfigDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(LoadThePlugin());
    hostWindow = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                                 400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hostWindow, nullptr);
  }
  void TearDown() override {
    if (hostWindow != nullptr) DestroyWindow(hostWindow);
    if (plugin != nullptr) FreeLibrary(plugin);
  }

  void LoadThePlugin() {
    const PluginLoadResult loaded = LoadBuiltPlugin();
    ASSERT_TRUE(loaded.ok) << Utf8(loaded.error);
    plugin = loaded.plugin.module;
    table = loaded.plugin.table;
  }

  // Opens the dialog over the host window as the host does and lets `user`
  // act in it from another thread until the dialog has closed.
  DialogRun RunDialog(const std::function<void(User&)>& script) {
    User user;
    user.dialogThread = GetCurrentThreadId();
    Opening opening;
    std::thread userThread([&] {
      if (!WaitFor([&] {
            user.dialog = FindWindowW(L"#32770", kDialogTitle);
            return user.dialog != nullptr && IsWindowVisible(user.dialog);
          })) {
        user.failures.push_back("the dialog did not open");
        return;
      }
      WaitFor([&] { return FocusedControl(user) != nullptr; });
      opening = {EditText(user), IsBoxChecked(user), FocusedId(user)};
      script(user);
      if (!WaitFor([&] { return !IsWindow(user.dialog); })) {
        user.failures.push_back("the dialog is still open");
        PostMessageW(user.dialog, WM_COMMAND, IDCANCEL, 0);
        if (!WaitFor([&] { return !IsWindow(user.dialog); })) {
          // Nothing closes it: end the program without a result file, which
          // the runner reports as a failure, rather than hang.
          std::fputs("the dialog cannot be closed\n", stderr);
          ExitProcess(3);
        }
      }
    });
    const bool result = table->configDialogEntry(hostWindow, plugin);
    userThread.join();
    return {result, opening, user.failures};
  }

  std::u16string ConfigText() const { return ConfigTextOf(table); }

  HMODULE plugin = nullptr;
  const OutputPluginTable* table = nullptr;
  HWND hostWindow = nullptr;
};

TEST_F(ConfigDialogTest, OpensWithTheSettingsAndOkWithoutChangeKeepsThem) {
  const DialogRun run = RunDialog([](User& user) { Click(user, kOkButton); });
  EXPECT_TRUE(run.failures.empty()) << run.failures.front();
  EXPECT_TRUE(run.result);
  EXPECT_EQ(run.opening.format, u"_%05d");
  EXPECT_TRUE(run.opening.checked);
  EXPECT_EQ(run.opening.focusedId, kOkButton);
  EXPECT_EQ(ConfigText(), ExpectedConfigText(u"_%05d", true));
}

TEST_F(ConfigDialogTest, ConfirmingAfterEditingStoresBothAndTheNextOpeningShowsThem) {
  for (Dismissal confirm : {Dismissal::clickOk, Dismissal::enterInEdit}) {
    SCOPED_TRACE(NameOf(confirm));
    const std::u16string format = confirm == Dismissal::clickOk ? u"-%03d" : u"f%d";
    const DialogRun run = RunDialog([&](User& user) {
      TabTo(user, kFormatEdit);
      Type(user, format, format);
      ToggleCheckbox(user);
      Dismiss(user, confirm);
    });
    ASSERT_TRUE(run.failures.empty()) << run.failures.front();
    EXPECT_TRUE(run.result);
    EXPECT_EQ(ConfigText(), ExpectedConfigText(format, false));

    // Put the checkbox back for the next case, and see the stored values.
    const DialogRun next = RunDialog([](User& user) {
      ToggleCheckbox(user);
      Click(user, kOkButton);
    });
    ASSERT_TRUE(next.failures.empty()) << next.failures.front();
    EXPECT_EQ(next.opening.format, format);
    EXPECT_FALSE(next.opening.checked);
    EXPECT_EQ(ConfigText(), ExpectedConfigText(format, true));
  }

  // Settings live only in the loaded library: a new load starts afresh.
  FreeLibrary(plugin);
  plugin = nullptr;
  ASSERT_NO_FATAL_FAILURE(LoadThePlugin());
  EXPECT_EQ(ConfigText(), ExpectedConfigText(u"_%05d", true));
}

TEST_F(ConfigDialogTest, OkWithTheEditEmptiedStoresAnEmptyFormat) {
  const DialogRun run = RunDialog([](User& user) {
    TabTo(user, kFormatEdit);
    Type(user, u"\b", u"");
    Click(user, kOkButton);
  });
  ASSERT_TRUE(run.failures.empty()) << run.failures.front();
  EXPECT_TRUE(run.result);
  EXPECT_EQ(ConfigText(), ExpectedConfigText(u"", true));
}

TEST_F(ConfigDialogTest, OkKeepsTheFirst259CharactersOfALongerText) {
  // More than the edit shows: pasted text, not typed (the field does not
  // scroll, so typing stops at its right edge).
  const std::u16string pasted = std::u16string(200, u'a') + std::u16string(100, u'b');
  const DialogRun run = RunDialog([&](User& user) {
    SendMessageW(GetDlgItem(user.dialog, kFormatEdit), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(pasted.c_str()));
    Click(user, kOkButton);
  });
  ASSERT_TRUE(run.failures.empty()) << run.failures.front();
  EXPECT_EQ(ConfigText(), ExpectedConfigText(pasted.substr(0, 259), true));
}

TEST_F(ConfigDialogTest, LeavingWithoutOkStoresNothing) {
  for (Dismissal leave :
       {Dismissal::clickCancel, Dismissal::escape, Dismissal::closeBox, Dismissal::enterOnCancel}) {
    SCOPED_TRACE(NameOf(leave));
    const DialogRun run = RunDialog([&](User& user) {
      TabTo(user, kFormatEdit);
      Type(user, u"XYZ", u"XYZ");
      ToggleCheckbox(user);
      Dismiss(user, leave);
    });
    ASSERT_TRUE(run.failures.empty()) << run.failures.front();
    EXPECT_TRUE(run.result);
    EXPECT_EQ(ConfigText(), ExpectedConfigText(u"_%05d", true));

    const DialogRun next = RunDialog([](User& user) { Click(user, kCancelButton); });
    ASSERT_TRUE(next.failures.empty()) << next.failures.front();
    EXPECT_EQ(next.opening.format, u"_%05d");
    EXPECT_TRUE(next.opening.checked);
  }
}

// A one-frame 1 x 1 job, opaque red.
std::uint16_t redPixel[4] = {0x3C00, 0x0000, 0x0000, 0x3C00};
void* GetRedFrame(int, std::uint32_t) { return redPixel; }

TEST_F(ConfigDialogTest, ExportAfterConfiguringNamesFramesWithTheNewFormat) {
  std::array<std::uint8_t, sizeof(OutputPluginTable)> before;
  std::memcpy(before.data(), table, before.size());

  const DialogRun run = RunDialog([](User& user) {
    TabTo(user, kFormatEdit);
    Type(user, u"-take%02d", u"-take%02d");
    Click(user, kOkButton);
  });
  ASSERT_TRUE(run.failures.empty()) << run.failures.front();

  const std::wstring directory = MakeFreshTestDirectory(L"pevrosa-dialog-test-");
  ASSERT_FALSE(directory.empty());
  const std::wstring savePath = directory + L"shot.png";
  const OutputJob job = MakeExportJob(savePath, 1, 1, 1, GetRedFrame);
  EXPECT_TRUE(table->outputEntry(&job));

  const std::wstring framePath = directory + L"shot-take00.png";
  EXPECT_NE(GetFileAttributesW(framePath.c_str()), INVALID_FILE_ATTRIBUTES);
  DeleteFileW(framePath.c_str());
  RemoveDirectoryW(directory.c_str());

  EXPECT_EQ(std::memcmp(before.data(), table, before.size()), 0) << "the record changed";
}

TEST_F(ConfigDialogTest, WithoutTheTemplateNothingOpensAndTrueIsReturned) {
  // This program's own module has no "CONFIG" template.
  EXPECT_TRUE(table->configDialogEntry(hostWindow, GetModuleHandleW(nullptr)));
  EXPECT_EQ(FindWindowW(L"#32770", kDialogTitle), nullptr);
  EXPECT_EQ(ConfigText(), ExpectedConfigText(u"_%05d", true));
}

}  // namespace
