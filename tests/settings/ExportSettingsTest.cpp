#include "settings/ExportSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Only meaningful while no other test in the process has changed the
// settings: ctest runs every test in a process of its own.
TEST(ExportSettings, StartFromTheirDefaults) {
  EXPECT_EQ(std::u16string(exportSettings.numberFormat), u"_%05d");
  EXPECT_TRUE(std::all_of(exportSettings.numberFormat + 5,
                          exportSettings.numberFormat + kNumberFormatCapacity,
                          [](char16_t c) { return c == u'\0'; }));
  EXPECT_EQ(exportSettings.divideRgbByAlpha, 1);
}

// The export and the settings text both read the format through this, so it
// must end at the first zero and never read past the buffer.
class CurrentNumberFormatTest : public testing::Test {
 protected:
  void SetUp() override { saved_ = exportSettings; }
  void TearDown() override { exportSettings = saved_; }

 private:
  ExportSettings saved_;
};

TEST_F(CurrentNumberFormatTest, EndsAtTheFirstZero) {
  std::fill(std::begin(exportSettings.numberFormat), std::end(exportSettings.numberFormat), u'x');
  exportSettings.numberFormat[3] = u'\0';
  EXPECT_EQ(CurrentNumberFormat(), u"xxx");
  exportSettings.numberFormat[0] = u'\0';
  EXPECT_EQ(CurrentNumberFormat(), u"");
}

TEST_F(CurrentNumberFormatTest, AnUnterminatedBufferGivesItsFirst259Characters) {
  std::fill(std::begin(exportSettings.numberFormat), std::end(exportSettings.numberFormat), u'%');
  const std::u16string_view format = CurrentNumberFormat();
  EXPECT_EQ(format.data(), exportSettings.numberFormat);
  EXPECT_EQ(format, std::u16string(kNumberFormatCapacity - 1, u'%'));
}

}  // namespace
