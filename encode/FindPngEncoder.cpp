#include "encode/FindPngEncoder.h"

namespace {

// Exactly these nine characters and then the end: no other letter case, no
// longer or shorter text.
bool IsPngMimeType(const char16_t* mimeType) {
  constexpr char16_t kPng[] = u"image/png";
  for (std::size_t i = 0; i < sizeof kPng / sizeof kPng[0]; ++i) {
    if (mimeType[i] != kPng[i]) return false;
  }
  return true;
}

}  // namespace

bool FindPngEncoder(const FrameWriterPlatform& platform, EncoderClsid* clsid) {
  std::uint32_t count = 0;
  std::uint32_t byteSize = 0;
  // The size query's status is not looked at: a failed query leaves the
  // byte size at 0, which reads as no encoder.
  platform.getEncoderListSize(&count, &byteSize);
  if (byteSize == 0) return false;

  void* block = platform.allocateEncoderList(byteSize);
  if (block == nullptr) return false;

  bool found = false;
  // A block that GDI+ did not report as filled holds no records to read.
  if (platform.getEncoderList(count, byteSize, block) == kGdiplusOk) {
    const auto* records = static_cast<const ImageCodecRecord*>(block);
    for (std::uint32_t i = 0; i < count; ++i) {
      if (IsPngMimeType(records[i].mimeType)) {
        *clsid = records[i].clsid;  // copied out: the block is freed below
        found = true;
        break;
      }
    }
  }
  platform.freeEncoderList(block);
  return found;
}
