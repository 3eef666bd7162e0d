// The pauses before a rename that another program refused is tried again,
// and how long they last in all: what the frame writer waits out before a
// frame whose earlier file another program holds fails. Constants alone,
// so that our own host's checks of a held frame follow from the same table.
#pragma once

#include <array>
#include <numeric>

// About 1.5 s in all, longer than a viewer, a thumbnailer or a scanner
// holds a file it has just seen, as tools that replace files on Windows
// wait.
inline constexpr std::array<int, 10> kRenamePausesMilliseconds = {1,  2,   5,   10,  20,
                                                                  50, 100, 200, 400, 700};

inline constexpr int kRenamePausesTotalMilliseconds =
    std::accumulate(kRenamePausesMilliseconds.begin(), kRenamePausesMilliseconds.end(), 0);
