// bench's copies of itself that save GDI+ frames in processes of their own:
// the hidden command line that starts one and the lines it answers with on
// its standard output, a pipe to bench. A copy says "ready" once its frame
// and bitmap are made, waits for bench's start, saves for the time given,
// and then says how many saves it finished in how long.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/GdiplusVerdict.h"

// The first word of a copy's command line; no user types it, and help does
// not show it.
inline constexpr std::u16string_view kGdiplusWorkerCommand = u"--gdiplus-save-worker";

struct GdiplusWorkerOrder {
  int width = 0;
  int height = 0;
  int frame = 0;       // the demo clip's frame to save
  int frameCount = 0;  // of a clip that long
  double seconds = 0;  // how long to save, from the start on
  // Where the copy's thread runs, as a worker of the plug-in would; a mask
  // of 0 leaves it where the system starts it.
  std::uint16_t group = 0;
  std::uint64_t mask = 0;
  // Handles that the copy inherits: an event that starts it and one that
  // stops it early (Ctrl+C in bench).
  std::uint64_t startEvent = 0;
  std::uint64_t stopEvent = 0;
};

// The words after the program's name, the command first.
std::vector<std::u16string> GdiplusWorkerWords(const GdiplusWorkerOrder& order);
// The order from such words; none when they are not an order in full.
std::optional<GdiplusWorkerOrder> ParseGdiplusWorkerWords(const std::vector<std::u16string>& words);

inline constexpr std::string_view kGdiplusWorkerReady = "ready\n";

// What a copy says at its end: its count, or the GDI+ status it failed with.
struct GdiplusWorkerAnswer {
  std::optional<GdiplusWorkerTally> tally;
  std::uint64_t pngBytes = 0;
  int failedStatus = 0;
};
std::string GdiplusWorkerAnswerLine(const GdiplusWorkerAnswer& answer);
// What a copy wrote after "ready"; none when it is not one answer line.
std::optional<GdiplusWorkerAnswer> ParseGdiplusWorkerAnswer(std::string_view line);
