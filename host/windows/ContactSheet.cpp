#include "host/windows/ContactSheet.h"

#include <windows.h>
// GDI+ needs the classic min and max, which NOMINMAX takes away.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <optional>
#include <span>
#include <vector>

#include "host/core/ContactSheetLayout.h"
#include "host/core/MessageText.h"
#include "host/windows/HostFiles.h"
#include "host/windows/HostOutput.h"
#include "host/windows/Win32.h"

namespace {

constexpr int kCheckerSquare = 8;

// By the format's GUID, not by MIME type as the plug-in must: the sheet is
// the host's own, and the GUID is the key GDI+ files its codecs under.
std::optional<CLSID> PngEncoderClsid() {
  UINT count = 0, bytes = 0;
  Gdiplus::GetImageEncodersSize(&count, &bytes);
  if (bytes == 0) return std::nullopt;
  std::vector<unsigned char> block(bytes);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(block.data());
  if (Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return std::nullopt;
  const std::span<const Gdiplus::ImageCodecInfo> encoders(codecs, count);
  const auto png = std::find_if(encoders.begin(), encoders.end(), [](const auto& encoder) {
    return IsEqualGUID(encoder.FormatID, Gdiplus::ImageFormatPNG);
  });
  if (png == encoders.end()) return std::nullopt;
  return png->Clsid;
}

void DrawCheckerboard(Gdiplus::Graphics& graphics, int width, int height) {
  Gdiplus::SolidBrush light(Gdiplus::Color(255, 204, 204, 204));
  Gdiplus::SolidBrush dark(Gdiplus::Color(255, 136, 136, 136));
  graphics.FillRectangle(&light, 0, 0, width, height);
  for (int y = 0; y < height; y += kCheckerSquare)
    for (int x = (y / kCheckerSquare % 2) * kCheckerSquare; x < width; x += 2 * kCheckerSquare)
      graphics.FillRectangle(&dark, x, y, kCheckerSquare, kCheckerSquare);
}

ContactSheetResult DrawSheet(const std::vector<std::u16string>& framePaths) {
  ContactSheetResult result;
  int frameWidth = 0, frameHeight = 0;
  {
    Gdiplus::Bitmap first(AsWide(framePaths.front()));
    if (first.GetLastStatus() != Gdiplus::Ok) {
      result.error = u"cannot read the first frame file \"" + framePaths.front() + u"\"";
      return result;
    }
    frameWidth = static_cast<int>(first.GetWidth());
    frameHeight = static_cast<int>(first.GetHeight());
  }
  const ContactSheetLayout layout =
      LayOutContactSheet(static_cast<int>(framePaths.size()), frameWidth, frameHeight);

  Gdiplus::Bitmap sheet(layout.sheetWidth, layout.sheetHeight, PixelFormat32bppARGB);
  if (sheet.GetLastStatus() != Gdiplus::Ok) {
    result.error = u"cannot make a sheet of " + DecimalText(layout.sheetWidth) + u" x " +
                   DecimalText(layout.sheetHeight) + u" pixels";
    return result;
  }
  {
    Gdiplus::Graphics graphics(&sheet);
    DrawCheckerboard(graphics, layout.sheetWidth, layout.sheetHeight);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    for (std::size_t slot = 0; slot < layout.shownFiles.size(); ++slot) {
      Gdiplus::Bitmap frame(AsWide(framePaths[layout.shownFiles[slot]]));
      if (frame.GetLastStatus() != Gdiplus::Ok) {
        ++result.failed;
        continue;
      }
      const int s = static_cast<int>(slot);
      graphics.DrawImage(&frame, Gdiplus::Rect(ThumbnailLeft(layout, s), ThumbnailTop(layout, s),
                                               layout.thumbnailWidth, layout.thumbnailHeight));
      ++result.shown;
    }
  }
  const std::optional<CLSID> png = PngEncoderClsid();
  if (!png) {
    result.error = u"GDI+ has no PNG encoder";
    return result;
  }
  // Into memory first: the file is the host's own, written whole or not at
  // all, and its write failing has a reason of the system's to tell.
  IStream* stream = nullptr;
  if (CreateStreamOnHGlobal(nullptr, TRUE, &stream) != S_OK) {
    result.error = u"no memory for the PNG file";
    return result;
  }
  if (sheet.Save(stream, &*png, nullptr) == Gdiplus::Ok) {
    HGLOBAL memory = nullptr;
    GetHGlobalFromStream(stream, &memory);
    STATSTG facts{};
    stream->Stat(&facts, STATFLAG_NONAME);
    const void* bytes = memory ? GlobalLock(memory) : nullptr;
    if (bytes) {
      result.png.assign(static_cast<const char*>(bytes),
                        static_cast<std::size_t>(facts.cbSize.QuadPart));
      GlobalUnlock(memory);
      result.ok = true;
    }
  }
  stream->Release();
  if (!result.ok) result.error = u"GDI+ cannot encode the sheet as PNG";
  return result;
}

}  // namespace

ContactSheetResult DrawContactSheet(const std::vector<std::u16string>& framePaths) {
  if (framePaths.empty()) {
    ContactSheetResult result;
    result.error = u"no frame files to show";
    return result;
  }
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) {
    ContactSheetResult result;
    result.error = u"GDI+ does not start";
    return result;
  }
  // Every GDI+ object lives inside DrawSheet, so none is left at the shut-down.
  ContactSheetResult result = DrawSheet(framePaths);
  Gdiplus::GdiplusShutdown(token);
  return result;
}

bool DrawContactSheetOrSay(const std::vector<std::u16string>& framePaths,
                           const std::u16string& sheetPath) {
  if (framePaths.empty()) {
    PrintError(u"pevrosa-host: no contact sheet: no frame files were written\n");
    return false;
  }
  const ContactSheetResult sheet = DrawContactSheet(framePaths);
  if (!sheet.ok) {
    PrintError(u"pevrosa-host: no contact sheet: " + sheet.error + u"\n");
    return false;
  }
  if (!WriteWholeHostFileOrSay(sheetPath, sheet.png, u"the contact sheet")) return false;
  PrintOut(u"Contact sheet: " + sheetPath + u" (" + DecimalText(sheet.shown) + u" of " +
           DecimalText(framePaths.size()) + u" frames" +
           (sheet.failed ? u", " + DecimalText(sheet.failed) + u" unreadable" : u"") + u")\n");
  return true;
}
