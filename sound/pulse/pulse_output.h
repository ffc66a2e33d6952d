#pragma once
// Output to a PulseAudio server, or PipeWire through its PulseAudio service,
// with libpulse's asynchronous API: the devices are the server's sinks, shown
// by their descriptions; the heard position counts the server's and the
// sink's latency. Available only when a server answers; none is ever started.
#include "sound/output.h"

extern const SoundOutput pulse_output;
