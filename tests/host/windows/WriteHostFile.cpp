// Writes a host file as pevrosa-host writes its summaries, contact sheets
// and clips, but with the temporary names drawn from the numbers given
// instead of the system's random ones: the end-to-end tests put links,
// files and folders at those names first. Writes SIZE bytes to TARGET;
// prints the temporary path it used, or the host's line saying why not.
//
// usage: write_host_file TARGET SIZE NUMBER...  (numbers in hexadecimal)
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "host/core/HostFileWriter.h"
#include "host/core/MessageText.h"
#include "host/windows/HostFiles.h"
#include "host/windows/HostOutput.h"
#include "host/windows/Win32.h"

namespace {

std::vector<std::uint32_t> g_numbers;
std::size_t g_nextNumber = 0;

bool DrawGivenNumber(std::uint32_t* number, std::uint32_t* error) {
  if (g_nextNumber == g_numbers.size()) {
    *error = ERROR_NO_MORE_ITEMS;
    return false;
  }
  *number = g_numbers[g_nextNumber++];
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fputs("usage: write_host_file TARGET SIZE NUMBER...\n", stderr);
    return 2;
  }
  for (int i = 3; i < argc; ++i)
    g_numbers.push_back(static_cast<std::uint32_t>(std::wcstoul(argv[i], nullptr, 16)));
  HostFilePlatform platform = Win32HostFilePlatform();
  platform.drawRandomNumber = DrawGivenNumber;

  std::string bytes(std::wcstoul(argv[2], nullptr, 10), '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
  HostFile file;
  if (BeginHostFile(platform, FullPath(FromWide(argv[1])), file) &&
      WriteHostFileText(file, bytes.substr(0, bytes.size() / 2))) {
    PrintOut(file.temporaryPath + u"\n");
    if (WriteHostFileText(file, bytes.substr(bytes.size() / 2)) && FinishHostFile(file)) return 0;
  }
  SayHostFileFailure(file, u"the file");
  return 5;
}
