#include "host/core/ContactSheetLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(ContactSheetLayout, FitsThumbnailsInRowsOfEight) {
  const ContactSheetLayout layout = LayOutContactSheet(48, 320, 180);
  EXPECT_EQ(layout.thumbnailWidth, 160);
  EXPECT_EQ(layout.thumbnailHeight, 90);
  EXPECT_EQ(layout.columns, 8);
  EXPECT_EQ(layout.rows, 6);
  EXPECT_EQ(layout.sheetWidth, 8 + 8 * 168);
  EXPECT_EQ(layout.sheetHeight, 8 + 6 * 98);
  ASSERT_EQ(layout.shownFiles.size(), 48u);
  EXPECT_EQ(layout.shownFiles[47], 47);
  EXPECT_EQ(ThumbnailLeft(layout, 9), 8 + 168);
  EXPECT_EQ(ThumbnailTop(layout, 9), 8 + 98);
}

TEST(ContactSheetLayout, ScalesByTheTighterSideAndNeverUp) {
  const ContactSheetLayout portrait = LayOutContactSheet(3, 1080, 1920);
  EXPECT_EQ(portrait.thumbnailHeight, 120);
  EXPECT_EQ(portrait.thumbnailWidth, 68);
  EXPECT_EQ(portrait.columns, 3);
  EXPECT_EQ(portrait.rows, 1);
  const ContactSheetLayout small = LayOutContactSheet(1, 7, 5);
  EXPECT_EQ(small.thumbnailWidth, 7);
  EXPECT_EQ(small.thumbnailHeight, 5);
  EXPECT_EQ(LayOutContactSheet(1, 10000, 1).thumbnailHeight, 1);
  EXPECT_TRUE(LayOutContactSheet(0, 320, 180).shownFiles.empty());
}

TEST(ContactSheetLayout, ManyFilesAreSampledEvenlyFromFirstToLast) {
  const ContactSheetLayout layout = LayOutContactSheet(1000, 1920, 1080);
  ASSERT_EQ(layout.shownFiles.size(), 96u);
  EXPECT_EQ(layout.shownFiles.front(), 0);
  EXPECT_EQ(layout.shownFiles.back(), 999);
  for (std::size_t i = 1; i < layout.shownFiles.size(); ++i)
    EXPECT_GT(layout.shownFiles[i], layout.shownFiles[i - 1]);
  EXPECT_EQ(layout.rows, 12);
}

}  // namespace
