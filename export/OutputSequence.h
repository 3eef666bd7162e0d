// The output entry point: writes an export job as numbered PNG files.
#pragma once

#include "plugin/OutputJob.h"

bool OutputSequence(const OutputJob* job);
