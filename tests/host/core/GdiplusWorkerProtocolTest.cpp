/*
 * Sends worker orders and answers through their text forms and back, and checks that damaged text
 * is refused whole rather than half read. An order travels as a list of words that starts with the
 * command word, an answer as one line that ends in a newline. Both parsers return an optional, so
 * a refusal is an empty result.
 */
#include "host/core/GdiplusWorkerProtocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The values differ from field to field, so two words swapped between writer and parser would
// show. The mask has all 64 bits set, which a signed or narrower number would lose.
TEST(GdiplusWorkerProtocol, AnOrderComesBackFromItsWords) {
  GdiplusWorkerOrder order;
  order.width = 1920;
  order.height = 1080;
  order.frame = 60;
  order.frameCount = 120;
  order.seconds = 1.25;
  order.group = 3;
  order.mask = 0xFFFFFFFFFFFFFFFFu;
  order.startEvent = 0x1A4;
  order.stopEvent = 0x1A8;
  const std::vector<std::u16string> words = GdiplusWorkerWords(order);
  ASSERT_EQ(words.front(), kGdiplusWorkerCommand);
  const std::optional<GdiplusWorkerOrder> parsed = ParseGdiplusWorkerWords(words);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->width, 1920);
  EXPECT_EQ(parsed->height, 1080);
  EXPECT_EQ(parsed->frame, 60);
  EXPECT_EQ(parsed->frameCount, 120);
  EXPECT_DOUBLE_EQ(parsed->seconds, 1.25);
  EXPECT_EQ(parsed->group, 3);
  EXPECT_EQ(parsed->mask, 0xFFFFFFFFFFFFFFFFu);
  EXPECT_EQ(parsed->startEvent, 0x1A4u);
  EXPECT_EQ(parsed->stopEvent, 0x1A8u);
}

TEST(GdiplusWorkerProtocol, WordsThatAreNotAWholeOrderAreRefused) {
  GdiplusWorkerOrder order;
  order.width = 64;
  order.height = 36;
  order.frame = 2;
  order.frameCount = 5;
  order.seconds = 1;
  const std::vector<std::u16string> good = GdiplusWorkerWords(order);
  // The untouched words have to parse first, or the refusals below could come from the base order
  // and prove nothing about the changed word.
  ASSERT_TRUE(ParseGdiplusWorkerWords(good));
  struct Case {
    std::size_t word;
    std::u16string value;
  };
  // Frames count from 0, so frame 5 of 5 is one past the last, 4. Group 65536 is one more than 16
  // bits hold.
  const Case cases[] = {
      {0, u"bench"}, {1, u"0"}, {1, u"64x"},   {2, u"-36"}, {3, u"5"}, {3, u"-1"},    {5, u"nan"},
      {5, u"-1.0"},  {5, u""},  {6, u"65536"}, {7, u"1 2"}, {8, u"é"}, {9, u"0x1A4"},
  };
  for (const Case& c : cases) {
    std::vector<std::u16string> words = good;
    words[c.word] = c.value;
    EXPECT_FALSE(ParseGdiplusWorkerWords(words)) << "word " << c.word;
  }
  std::vector<std::u16string> shorter = good;
  shorter.pop_back();
  EXPECT_FALSE(ParseGdiplusWorkerWords(shorter));
  std::vector<std::u16string> longer = good;
  longer.push_back(u"1");
  EXPECT_FALSE(ParseGdiplusWorkerWords(longer));
}

TEST(GdiplusWorkerProtocol, AnswersComeBackFromTheirLinesAndNothingElseDoes) {
  GdiplusWorkerAnswer counted;
  counted.tally = GdiplusWorkerTally{17, 1.048576123};
  counted.pngBytes = 2345678;
  const std::string line = GdiplusWorkerAnswerLine(counted);
  EXPECT_EQ(line, "saves 17 seconds 1.048576123 png_bytes 2345678\n");
  const std::optional<GdiplusWorkerAnswer> parsed = ParseGdiplusWorkerAnswer(line);
  // Checks the tally as well as the answer, because both are dereferenced below.
  ASSERT_TRUE(parsed && parsed->tally);
  EXPECT_EQ(parsed->tally->saves, 17);
  EXPECT_DOUBLE_EQ(parsed->tally->seconds, 1.048576123);
  EXPECT_EQ(parsed->pngBytes, 2345678u);

  // With no tally set, the answer is written as a failure with its status.
  GdiplusWorkerAnswer failed;
  failed.failedStatus = 7;
  ASSERT_EQ(GdiplusWorkerAnswerLine(failed), "failed 7\n");
  const std::optional<GdiplusWorkerAnswer> parsedFailure = ParseGdiplusWorkerAnswer("failed 7\n");
  ASSERT_TRUE(parsedFailure);
  EXPECT_FALSE(parsedFailure->tally);
  EXPECT_EQ(parsedFailure->failedStatus, 7);

  // A copy that died part way, or wrote anything else, has no answer.
  for (const char* bad : {"", "saves 17 seconds 1.0 png_bytes 2345678", "saves 17 seconds 1.0\n",
                          "saves -1 seconds 1.0 png_bytes 5\n", "saves 3 seconds inf png_bytes 5\n",
                          "saves 3 seconds 1.0 png_bytes 5 more\n", "ready\n", "failed 0\n",
                          "failed x\n", "saves 3  seconds 1.0 png_bytes 5\n"})
    EXPECT_FALSE(ParseGdiplusWorkerAnswer(bad)) << bad;
}

}  // namespace
