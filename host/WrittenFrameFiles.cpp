#include "host/WrittenFrameFiles.h"

std::vector<std::u16string> WrittenFrameFiles(const std::vector<std::u16string>& frameFileNames,
                                              const FileSnapshot& before,
                                              const FileSnapshot& after) {
  std::vector<std::u16string> written;
  for (const std::u16string& name : frameFileNames) {
    const auto now = after.find(name);
    if (now == after.end()) continue;
    const auto earlier = before.find(name);
    if (earlier == before.end() || earlier->second != now->second) written.push_back(name);
  }
  return written;
}
