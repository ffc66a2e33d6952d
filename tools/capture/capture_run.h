#pragma once
// One capture from parsed options to the finished files.
#include "tools/capture/capture_options.h"

// Renders and writes what `options` ask for. Returns the exit status: 0 on
// success, 1 on failure (with a message on stderr), 130 when interrupted.
int run_capture(const CaptureOptions& options);
