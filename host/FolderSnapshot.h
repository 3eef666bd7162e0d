// The files in a save path's folder that can be frame files of it, with
// their last write times: taken before and after an export, to tell the
// files it wrote from stale ones.
#pragma once

#include "host/OutputFilePattern.h"
#include "host/WrittenFrameFiles.h"

FileSnapshot SnapshotMatchingFiles(const OutputFilePattern& pattern);
