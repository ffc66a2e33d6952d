#pragma once
// Output to a PulseAudio server, or PipeWire through its PulseAudio service,
// with libpulse's asynchronous API: the devices are the server's sinks, shown
// by their descriptions; the heard position counts the server's and the
// sink's latency. Available only when a server answers; none is ever started.
#include "sound/output.h"

extern const SoundOutput pulse_output;

// Whether the last attempt to reach the server met one that did not answer
// in time (a frozen server: its socket takes the connection, nothing more)
// rather than none at all. Another client that dials it would wait as long.
bool pulse_server_unresponsive();
