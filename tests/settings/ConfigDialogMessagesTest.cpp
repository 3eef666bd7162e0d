// The settings dialog's message handling against a fake dialog that records
// every service call, so the order of calls and what reaches the settings can
// be checked without Windows.
#include "settings/ConfigDialogMessages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "settings/ExportSettings.h"

namespace {

using ::testing::ElementsAre;

// What the dialog's controls hold, and the calls the handler made.
struct FakeDialog {
  std::u16string editText;
  unsigned checkState = 0;
  std::vector<std::string> calls;
  int lastCapacity = 0;
  char16_t* lastBuffer = nullptr;
};
FakeDialog fake;

void ResetFake(std::u16string editText = u"", unsigned checkState = 0) {
  fake = FakeDialog{};
  fake.editText = std::move(editText);
  fake.checkState = checkState;
}
int fakeDialogHandle;  // only its address is used, as the dialog's handle

std::string Expect(void* dialog) { return dialog == &fakeDialogHandle ? "" : "wrong dialog "; }

const DialogServices kFakeServices = {
    [](void* dialog, int itemId, const char16_t* text) {
      fake.calls.push_back(Expect(dialog) + "setItemText " + std::to_string(itemId));
      fake.editText = text;
    },
    [](void* dialog, int itemId, char16_t* buffer, int capacity) {
      fake.calls.push_back(Expect(dialog) + "getItemText " + std::to_string(itemId));
      fake.lastBuffer = buffer;
      fake.lastCapacity = capacity;
      // GetDlgItemTextW: at most capacity - 1 characters, always terminated.
      const std::size_t count = std::min<std::size_t>(fake.editText.size(), capacity - 1);
      std::copy_n(fake.editText.begin(), count, buffer);
      buffer[count] = 0;
    },
    [](void* dialog, int buttonId, unsigned checkState) {
      fake.calls.push_back(Expect(dialog) + "checkButton " + std::to_string(buttonId) + " " +
                           std::to_string(checkState));
      fake.checkState = checkState;
    },
    [](void* dialog, int buttonId) {
      fake.calls.push_back(Expect(dialog) + "isButtonChecked " + std::to_string(buttonId));
      return fake.checkState;
    },
    [](void* dialog, std::intptr_t result) {
      fake.calls.push_back(Expect(dialog) + "endDialog " + std::to_string(result));
    },
};

class ConfigDialogMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = exportSettings;
    ResetFake();
  }
  void TearDown() override { exportSettings = saved; }

  static std::intptr_t Send(unsigned message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) {
    return HandleConfigDialogMessage(kFakeServices, &fakeDialogHandle, message, wParam, lParam);
  }
  static void SetSettings(const std::u16string& format, std::int32_t divide) {
    std::fill(std::begin(exportSettings.numberFormat), std::end(exportSettings.numberFormat), 0);
    std::copy(format.begin(), format.end(), exportSettings.numberFormat);
    exportSettings.divideRgbByAlpha = divide;
  }

  ExportSettings saved;
};

TEST_F(ConfigDialogMessagesTest, InitDialogShowsFormatAndCheckboxAndAsksForFocus) {
  struct Case {
    std::int32_t divide;
    unsigned expectedState;
  };
  // Any nonzero value counts as set, not only 1.
  for (const Case c : {Case{1, 1}, Case{0, 0}, Case{7, 1}, Case{-1, 1}}) {
    SCOPED_TRACE(c.divide);
    ResetFake();
    SetSettings(u"_%05d", c.divide);
    EXPECT_EQ(Send(kInitDialogMessage), 1);
    EXPECT_THAT(fake.calls, ElementsAre("setItemText 100",
                                        "checkButton 101 " + std::to_string(c.expectedState)));
    EXPECT_EQ(fake.editText, u"_%05d");
    EXPECT_EQ(exportSettings.divideRgbByAlpha, c.divide) << "opening changes nothing";
  }
}

TEST_F(ConfigDialogMessagesTest, OkStoresTextThenCheckboxThenEnds) {
  struct Case {
    std::u16string editText;
    unsigned checkState;
    std::int32_t expectedDivide;
  };
  for (const Case& c : {Case{u"-%03d", 0, 0}, Case{u"", 1, 1}, Case{u"_%05d", 1, 1},
                        Case{u"x", 2, 0}}) {  // indeterminate is not BST_CHECKED
    SCOPED_TRACE(std::string(c.editText.begin(), c.editText.end()));
    SetSettings(u"_%05d", 7);
    ResetFake(c.editText, c.checkState);
    EXPECT_EQ(Send(kCommandMessage, kOkCommandId), 0);
    EXPECT_THAT(fake.calls, ElementsAre("getItemText 100", "isButtonChecked 101", "endDialog 1"));
    EXPECT_EQ(std::u16string(exportSettings.numberFormat), c.editText);
    EXPECT_EQ(exportSettings.divideRgbByAlpha, c.expectedDivide);
  }
}

TEST_F(ConfigDialogMessagesTest, OkReadsStraightIntoTheSettingBoundedByItsCapacity) {
  fake.editText = std::u16string(300, u'a');
  Send(kCommandMessage, kOkCommandId);
  EXPECT_EQ(fake.lastBuffer, exportSettings.numberFormat);
  EXPECT_EQ(fake.lastCapacity, 260);
  EXPECT_EQ(std::u16string(exportSettings.numberFormat), std::u16string(259, u'a'));
}

TEST_F(ConfigDialogMessagesTest, OnlyTheLowWordOfWParamIsTheCommand) {
  // BN_CLICKED is 0, but keyboard and accelerator paths carry other codes
  // in the high word; lParam is the control's window or zero.
  const std::uintptr_t notification = std::uintptr_t{1} << 16;
  fake.editText = u"typed";
  EXPECT_EQ(Send(kCommandMessage, notification | kOkCommandId, 12345), 0);
  EXPECT_THAT(fake.calls, ElementsAre("getItemText 100", "isButtonChecked 101", "endDialog 1"));

  fake.calls.clear();
  EXPECT_EQ(Send(kCommandMessage, notification | kCancelCommandId, 12345), 0);
  EXPECT_THAT(fake.calls, ElementsAre("endDialog 2"));
}

TEST_F(ConfigDialogMessagesTest, CancelEndsWithTwoAndStoresNothing) {
  SetSettings(u"keep%d", 1);
  ResetFake(u"changed", 0);
  EXPECT_EQ(Send(kCommandMessage, kCancelCommandId), 0);
  EXPECT_THAT(fake.calls, ElementsAre("endDialog 2"));
  EXPECT_EQ(std::u16string(exportSettings.numberFormat), u"keep%d");
  EXPECT_EQ(exportSettings.divideRgbByAlpha, 1);
}

TEST_F(ConfigDialogMessagesTest, OtherCommandsAndMessagesDoNothing) {
  SetSettings(u"keep%d", 1);
  ResetFake(u"changed", 0);
  // Clicking the checkbox and editing the text send their own ids; 0x10000
  // has a zero low word.
  for (std::uintptr_t wParam : {0u, 3u, 100u, 101u, 0x10000u, 0x0300'0064u}) {
    EXPECT_EQ(Send(kCommandMessage, wParam), 0) << wParam;
  }
  // WM_CLOSE, WM_DESTROY, WM_NOTIFY, WM_SYSCOMMAND, WM_KEYDOWN carrying id 1.
  for (unsigned message : {0x0010u, 0x0002u, 0x004Eu, 0x0112u, 0x0100u}) {
    EXPECT_EQ(Send(message, kOkCommandId), 0) << message;
  }
  EXPECT_TRUE(fake.calls.empty());
  EXPECT_EQ(std::u16string(exportSettings.numberFormat), u"keep%d");
  EXPECT_EQ(exportSettings.divideRgbByAlpha, 1);
}

}  // namespace
