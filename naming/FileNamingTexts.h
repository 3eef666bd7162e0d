// The texts of the settings that a frame file's name depends on, kept here
// once for the plug-in and for a host that names the files it wrote: the
// number format that every load starts with, how long a format the
// settings keep, and the labels around the current format in the settings
// text, by which that text is read back.
#pragma once

#include <cstddef>
#include <string_view>

inline constexpr std::u16string_view kDefaultNumberFormat = u"_%05d";

inline constexpr std::size_t kNumberFormatCapacity = 260;  // characters, with the zero

// The settings text is "<format label><format><divide label><0 or 1>".
inline constexpr std::u16string_view kSettingsTextFormatLabel = u"連番追加書式: ";
inline constexpr std::u16string_view kSettingsTextDivideLabel = u", RGBをAで割る: ";
