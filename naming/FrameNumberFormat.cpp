#include "naming/FrameNumberFormat.h"

#include <algorithm>
#include <cstdint>

namespace {

struct IntConversion {
  bool leftAlign = false;      // '-'
  bool forceSign = false;      // '+'
  bool spaceSign = false;      // ' '
  bool alternateForm = false;  // '#'
  bool zeroPad = false;        // '0'
  std::size_t width = 0;
  bool hasPrecision = false;
  std::size_t precision = 0;
  char16_t conversion = u'd';
};

// What a format is made of: the literal text around its one conversion
// (still with "%%" in it) and the conversion itself.
struct ParsedFormat {
  std::u16string_view before;
  std::u16string_view after;
  bool hasConversion = false;
  IntConversion conversion;
};

// Any count above this cannot fit a buffer of ours, so larger widths and
// precisions are held at it instead of overflowing while they are read.
constexpr std::size_t kCountCeiling = 1'000'000;

// Sets the flag that `c` names, each by name; false when it names none,
// which ends the flags.
bool ReadFlag(char16_t c, IntConversion* conversion) {
  switch (c) {
    case u'-': conversion->leftAlign = true; return true;
    case u'+': conversion->forceSign = true; return true;
    case u' ': conversion->spaceSign = true; return true;
    case u'#': conversion->alternateForm = true; return true;
    case u'0': conversion->zeroPad = true; return true;
    default: return false;
  }
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsIntConversion(char16_t c) {
  return c == u'd' || c == u'i' || c == u'u' || c == u'x' || c == u'X' || c == u'o';
}

std::size_t ReadCount(std::u16string_view format, std::size_t* position) {
  std::size_t count = 0;
  while (*position < format.size() && IsDigit(format[*position])) {
    count =
        std::min(count * 10 + static_cast<std::size_t>(format[*position] - u'0'), kCountCeiling);
    ++*position;
  }
  return count;
}

// Reads the conversion whose '%' is at `start`; returns the index after it,
// or 0 when the text there is not an accepted conversion.
std::size_t ParseConversion(std::u16string_view format, std::size_t start,
                            IntConversion* conversion) {
  std::size_t position = start + 1;
  while (position < format.size() && ReadFlag(format[position], conversion)) ++position;
  conversion->width = ReadCount(format, &position);
  if (position < format.size() && format[position] == u'.') {
    ++position;
    conversion->hasPrecision = true;
    conversion->precision = ReadCount(format, &position);
  }
  if (position >= format.size() || !IsIntConversion(format[position])) {
    return 0;  // end of text, '*', a length modifier, or another conversion
  }
  conversion->conversion = format[position];
  return position + 1;
}

bool ParseFormat(std::u16string_view format, ParsedFormat* parsed) {
  std::size_t conversionStart = 0;
  std::size_t conversionEnd = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != u'%') {
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == u'%') {
      ++i;
      continue;
    }
    if (parsed->hasConversion) {
      return false;  // a second conversion would read an argument we do not pass
    }
    IntConversion conversion;
    const std::size_t end = ParseConversion(format, i, &conversion);
    if (end == 0) {
      return false;
    }
    parsed->hasConversion = true;
    parsed->conversion = conversion;
    conversionStart = i;
    conversionEnd = end;
    i = end - 1;
  }
  if (parsed->hasConversion) {
    parsed->before = format.substr(0, conversionStart);
    parsed->after = format.substr(conversionEnd);
  } else {
    parsed->before = format;
  }
  return true;
}

// Literal text with each "%%" read as one '%'. The parse has already
// refused every other use of '%'.
std::size_t LiteralLength(std::u16string_view literal) {
  std::size_t length = literal.size();
  for (std::size_t i = 0; i + 1 < literal.size(); ++i) {
    if (literal[i] == u'%') {
      --length;
      ++i;
    }
  }
  return length;
}

char16_t* WriteLiteral(std::u16string_view literal, char16_t* out) {
  for (std::size_t i = 0; i < literal.size(); ++i) {
    *out++ = literal[i];
    if (literal[i] == u'%') {
      ++i;
    }
  }
  return out;
}

// The pieces printf lays out for one int conversion, in order: padding
// spaces (right-aligned), sign or prefix, zeros, digits, padding spaces
// (left-aligned). Their lengths are known before anything is written, so a
// huge width is refused without a loop over it.
struct ConversionLayout {
  char16_t digits[11];  // the largest: 37777777777 in octal
  std::size_t digitCount = 0;
  char16_t prefix[2];
  std::size_t prefixCount = 0;
  std::size_t zeroCount = 0;
  std::size_t leftPadding = 0;
  std::size_t rightPadding = 0;

  std::size_t Length() const {
    return leftPadding + prefixCount + zeroCount + digitCount + rightPadding;
  }
};

ConversionLayout LayOut(const IntConversion& conversion, int value) {
  ConversionLayout layout;
  const bool isSigned = conversion.conversion == u'd' || conversion.conversion == u'i';
  // An int given to %u, %x or %o is read as the unsigned int of the same bits.
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  if (isSigned) {
    if (value < 0) {
      magnitude = 0u - magnitude;
      layout.prefix[layout.prefixCount++] = u'-';
    } else if (conversion.forceSign) {
      layout.prefix[layout.prefixCount++] = u'+';
    } else if (conversion.spaceSign) {
      layout.prefix[layout.prefixCount++] = u' ';
    }
  }

  unsigned base = 10;
  if (conversion.conversion == u'o') {
    base = 8;
  } else if (conversion.conversion == u'x' || conversion.conversion == u'X') {
    base = 16;
  }
  const char16_t* numerals =
      conversion.conversion == u'X' ? u"0123456789ABCDEF" : u"0123456789abcdef";
  // The value 0 with precision 0 has no digits at all.
  char16_t reversed[11];
  for (std::uint32_t rest = magnitude; rest != 0; rest /= base) {
    reversed[layout.digitCount++] = numerals[rest % base];
  }
  if (magnitude == 0 && !(conversion.hasPrecision && conversion.precision == 0)) {
    reversed[layout.digitCount++] = u'0';
  }
  std::reverse_copy(reversed, reversed + layout.digitCount, layout.digits);

  const std::size_t minimumDigits = conversion.hasPrecision ? conversion.precision : 1;
  if (minimumDigits > layout.digitCount) {
    layout.zeroCount = minimumDigits - layout.digitCount;
  }
  if (conversion.alternateForm) {
    if (conversion.conversion == u'o') {
      // '#' makes the first octal digit a zero, adding one only if needed.
      if (layout.zeroCount == 0 && (layout.digitCount == 0 || layout.digits[0] != u'0')) {
        layout.zeroCount = 1;
      }
    } else if ((conversion.conversion == u'x' || conversion.conversion == u'X') && magnitude != 0) {
      layout.prefix[layout.prefixCount++] = u'0';
      layout.prefix[layout.prefixCount++] = conversion.conversion;
    }
  }

  const std::size_t content = layout.Length();
  if (conversion.width > content) {
    const std::size_t padding = conversion.width - content;
    if (conversion.leftAlign) {
      layout.rightPadding = padding;
    } else if (conversion.zeroPad && !conversion.hasPrecision) {
      layout.zeroCount += padding;  // zeros go between the sign and the digits
    } else {
      layout.leftPadding = padding;
    }
  }
  return layout;
}

char16_t* WriteLayout(const ConversionLayout& layout, char16_t* out) {
  out = std::fill_n(out, layout.leftPadding, u' ');
  out = std::copy_n(layout.prefix, layout.prefixCount, out);
  out = std::fill_n(out, layout.zeroCount, u'0');
  out = std::copy_n(layout.digits, layout.digitCount, out);
  return std::fill_n(out, layout.rightPadding, u' ');
}

}  // namespace

bool IsUsableNumberFormat(std::u16string_view format) {
  ParsedFormat parsed;
  return ParseFormat(format, &parsed);
}

FrameNumberResult FormatFrameNumber(std::u16string_view format, int index, char16_t* text,
                                    std::size_t capacity) {
  if (capacity != 0) {
    text[0] = u'\0';
  }
  ParsedFormat parsed;
  if (!ParseFormat(format, &parsed)) {
    return FrameNumberResult::refused;
  }
  ConversionLayout layout;
  if (parsed.hasConversion) {
    layout = LayOut(parsed.conversion, index);
  }
  const std::size_t length =
      LiteralLength(parsed.before) + layout.Length() + LiteralLength(parsed.after);
  if (length >= capacity) {
    return FrameNumberResult::tooLong;
  }
  char16_t* out = WriteLiteral(parsed.before, text);
  out = WriteLayout(layout, out);
  out = WriteLiteral(parsed.after, out);
  *out = u'\0';
  return FrameNumberResult::formatted;
}
