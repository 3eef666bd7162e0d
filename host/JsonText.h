// Text for the host's JSON summary.
#pragma once

#include <string>
#include <string_view>

// A JSON string literal, quotes included, of UTF-16 text, in UTF-8. The
// quote, the backslash and the control characters are escaped. A surrogate
// without its partner (Windows file names may hold one) cannot be UTF-8, so
// it is written as a \u escape rather than dropped or replaced: the name a
// script reads is then the name on disk.
std::string JsonString(std::u16string_view text);
