#include "host/PluginLibrary.h"

#include "host/MessageText.h"
#include "host/WideText.h"

std::u16string SystemErrorText(DWORD error) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::u16string text = length ? FromWide(buffer) : std::u16string();
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' '))
    text.pop_back();
  return (text.empty() ? u"" : text + u" ") + u"(error " + DecimalText(error) + u")";
}

PluginLoadResult LoadPlugin(const std::u16string& path) {
  PluginLoadResult result;
  const HMODULE module = LoadLibraryW(AsWide(path));
  if (!module) {
    result.error = u"cannot load the plug-in \"" + path + u"\": " + SystemErrorText(GetLastError());
    return result;
  }
  const auto getTable = reinterpret_cast<GetOutputPluginTableFunction>(
      reinterpret_cast<void*>(GetProcAddress(module, kGetOutputPluginTableName)));
  if (!getTable) {
    FreeLibrary(module);
    result.error = u"\"" + path + u"\" is not an output plug-in: it has no export " +
                   WidenAscii(kGetOutputPluginTableName);
    return result;
  }
  const OutputPluginTable* table = getTable();
  if (!table) {
    FreeLibrary(module);
    result.error = u"\"" + path + u"\" returned no plug-in table";
    return result;
  }
  result.ok = true;
  result.plugin = {module, table};
  return result;
}
