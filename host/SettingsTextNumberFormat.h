// The number format read back from the plug-in's settings text, for the
// file names of an export whose settings the user chose in the dialog.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The format in a settings text of the shape
// "連番追加書式: FORMAT, RGBをAで割る: 1". The format is shown as typed and
// may itself hold the second label, so it is everything between the first
// label and the last one, which only a decimal number follows. Nothing when
// the text is not of that shape.
std::optional<std::u16string> NumberFormatOfSettingsText(std::u16string_view text);

// The number format an export's file names follow: the one its settings
// text shows, or else the one the command line set through the dialog, or
// else the plug-in's default. settingsText: none when the plug-in gives none.
std::u16string NumberFormatOfExport(const std::optional<std::u16string>& settingsText,
                                    const std::optional<std::u16string>& numberFormatGiven);
