#include "host/SummaryFile.h"

#include "host/ConsoleOutput.h"
#include "host/WideText.h"

SummaryFile::~SummaryFile() {
  if (!file) return;
  std::fclose(file);
  _wremove(AsWide(path));
}

bool OpenSummaryFile(const std::u16string& path, SummaryFile& summary) {
  summary.path = path;
  summary.file = _wfopen(AsWide(path), L"wb");
  if (summary.file) return true;
  PrintError(u"pevrosa-host: cannot create the summary file \"" + path + u"\"\n");
  return false;
}

bool WriteSummaryFile(SummaryFile& summary, std::string_view json) {
  std::FILE* file = summary.file;
  summary.file = nullptr;
  const bool ok = file && std::fwrite(json.data(), 1, json.size(), file) == json.size();
  if (file && std::fclose(file) == 0 && ok) return true;
  PrintError(u"pevrosa-host: cannot write the summary file \"" + summary.path + u"\"\n");
  return false;
}
