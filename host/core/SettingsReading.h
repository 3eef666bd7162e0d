// The plug-in's settings text, which it words in the editor's language
// ("連番追加書式: _%05d, RGBをAで割る: 1"), read out in English for info.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// "number format "_%05d", divide RGB by A: on"; none when the text is not
// of the plug-in's shape.
std::optional<std::u16string> SettingsTextInEnglish(std::u16string_view settingsText);
