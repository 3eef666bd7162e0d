// The members that every JSON summary of the host begins with, whatever the
// command: which shape the summary has, which command wrote it and how it
// ended, and which host, plug-in and system it ran with. One function
// writes them, so that a script finds them, in the same order and with the
// same meaning, in the summaries of export, bench and check alike.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/core/JsonText.h"

// Raised whenever a member is renamed, removed or changes its meaning; a
// new member leaves it as it is. The summaries before it had no
// schema_version at all, and count as 1.
inline constexpr int kSummarySchemaVersion = 2;

struct SummaryIdentity {
  std::u16string pluginPath;                  // full
  std::u16string pluginName;                  // the plug-in table's display name
  std::u16string pluginInformation;           // the plug-in table's information text
  std::u16string windowsVersion;              // major.minor.build, as RtlGetVersion gives it
  std::optional<std::u16string> wineVersion;  // when Wine stands in for Windows
};

// A summary's top-level object with its first members: schema_version,
// command ("export", "bench", "check"), exit_status, host_version,
// plugin_path, plugin_name, plugin_information, windows_version and
// wine_version (null on Windows).
JsonObject SummaryJsonObject(std::string_view command, int exitStatus,
                             const SummaryIdentity& identity);

// "10.0.19045 (Wine 8.0)", or "10.0.19045" on Windows: the prose's line.
std::u16string WindowsVersionText(const SummaryIdentity& identity);
