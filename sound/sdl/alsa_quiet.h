#pragma once
// SDL's ALSA driver probes the machine's sound cards when its audio starts and
// when a device opens. Where there is no card, ALSA writes its own error lines
// to stderr (each "ALSA lib ...: cannot find card '0'"), which tell a viewer
// nothing our message does not: the program reports a device that does not
// open itself, in its own words. This silences ALSA's error lines for the
// process, before SDL's audio starts.

// Gives ALSA's library an error handler that writes nothing. Does nothing when
// ALSA's library is not on the machine (SDL then does not use it either) and
// nothing more on a second call.
void quiet_alsa_errors();
