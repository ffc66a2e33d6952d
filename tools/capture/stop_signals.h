#pragma once
// The signals that stop a capture (SIGINT, SIGTERM, SIGHUP), told two ways:
// a number every loop looks at, and a descriptor that becomes readable, so
// that a wait of any kind (for room in a pipe, for a FIFO's reader, for
// ffmpeg to end) can wait for the signal too and never outlast it, in
// whichever thread the signal happened to land.

// Installs the handlers; a signal the capture was started ignoring stays
// ignored (nohup's SIGHUP, a background job's SIGINT). SIGPIPE is ignored: a
// vanished reader shows up as a failed write.
void catch_stop_signals();

// The signal that asked the capture to stop, 0 while none has. Every loop
// looks at it, so a stopped capture leaves through the same path as a failed
// one and its temporary files go with it.
int stop_signal();

// A descriptor that is readable once a stop signal came (-1 before
// catch_stop_signals).
int stop_wake_fd();
