#pragma once
// One capture from parsed options to the finished files.
#include "tools/capture/capture_options.h"

// Renders and writes what `options` ask for. Returns the exit status: 0 on
// success, 1 on failure (with a message on stderr), 128 + the signal's number
// when stopped by SIGINT, SIGTERM or SIGHUP. Existing files are replaced only by
// complete ones, and no temporary file outlives the run.
int run_capture(const CaptureOptions& options);
