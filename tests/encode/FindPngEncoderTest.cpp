// The PNG encoder lookup against the recording fake of GDI+.
#include "encode/FindPngEncoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/FakeFrameWriter.h"

namespace {

using ::testing::ElementsAre;
using Encoder = FakeEncoder;
const std::vector<Encoder>& kUsualEncoders = UsualFakeEncoders();

class FindPngEncoderTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetFakeFrameWriter(); }
  void TearDown() override { EXPECT_EQ(FakeWriterLeftovers(), ""); }
};

struct EncoderCase {
  const char* name;
  std::vector<Encoder> encoders;
  bool found;
  std::uint32_t id;
};

TEST_F(FindPngEncoderTest, TakesTheFirstExactMimeType) {
  const std::vector<EncoderCase> cases = {
      {"usual list", kUsualEncoders, true, 4},
      {"only entry", {{u"image/png", 7}}, true, 7},
      {"last entry", {{u"image/bmp", 1}, {u"image/png", 2}}, true, 2},
      {"two PNG encoders: the first wins", {{u"image/png", 8}, {u"image/png", 9}}, true, 8},
      {"near misses before the real one",
       {{u"image/PNG", 1}, {u"image/pn", 2}, {u"image/pngx", 3}, {u"image/png", 4}},
       true,
       4},
      {"other letter case", {{u"image/PNG", 1}, {u"IMAGE/PNG", 2}}, false, 0},
      {"shorter", {{u"image/pn", 1}, {u"", 2}}, false, 0},
      {"longer", {{u"image/pngx", 1}, {u"image/png ", 2}}, false, 0},
      {"no PNG encoder", {{u"image/bmp", 1}, {u"image/jpeg", 2}}, false, 0},
  };
  for (const EncoderCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetFakeFrameWriter();
    fakeWriter.encoders = c.encoders;
    EncoderClsid clsid{};
    ASSERT_EQ(FindPngEncoder(FakeFrameWriterPlatform(), &clsid), c.found);
    if (c.found) {
      EXPECT_EQ(clsid.data1, c.id);
    }
    EXPECT_THAT(fakeWriter.calls,
                ElementsAre("GetEncoderListSize", ::testing::StartsWith("Allocate"),
                            "GetImageEncoders", "FreeEncoderList"));
  }
}

TEST_F(FindPngEncoderTest, EmptyEncoderListAllocatesNothing) {
  fakeWriter.encoders = {};
  EncoderClsid clsid{};
  EXPECT_FALSE(FindPngEncoder(FakeFrameWriterPlatform(), &clsid));
  EXPECT_THAT(fakeWriter.calls, ElementsAre("GetEncoderListSize"));
}

}  // namespace
