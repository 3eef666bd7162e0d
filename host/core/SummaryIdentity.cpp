/*
 * Starts each summary's JSON object with the members common to all commands, and words the system
 * version for the prose.
 */
#include "host/core/SummaryIdentity.h"

#include "PevrosaVersion.h"

JsonObject SummaryJsonObject(std::string_view command, int exitStatus,
                             const SummaryIdentity& identity) {
  JsonObject object(0);
  object.Add("schema_version", JsonNumber(kSummarySchemaVersion));
  object.Add("command", JsonToken(command));
  object.Add("exit_status", JsonNumber(exitStatus));
  object.Add("host_version", JsonString(PEVROSA_VERSION_TEXT_U16));
  object.Add("plugin_path", JsonString(identity.pluginPath));
  object.Add("plugin_name", JsonString(identity.pluginName));
  object.Add("plugin_information", JsonString(identity.pluginInformation));
  object.Add("windows_version", JsonString(identity.windowsVersion));
  // Without Wine this is the bare JSON token null, not a quoted string.
  object.Add("wine_version", identity.wineVersion ? JsonString(*identity.wineVersion) : "null");
  // Returned without Close, so that the caller can add its own members after these.
  return object;
}

std::u16string WindowsVersionText(const SummaryIdentity& identity) {
  return identity.windowsVersion +
         (identity.wineVersion ? u" (Wine " + *identity.wineVersion + u")" : u"");
}
