#pragma once
// Morvane's sound library: plays compressed music streams from memory through
// the machine's audio output. It knows devices, streams and positions, and
// nothing of the program's music layer, whose contract app/music.h keeps.
//
// Output and decoding are backends (sound/output.h, sound/decoder.h), chosen
// per platform (sound/backends.h). On Linux the output is a sound server
// through libpulse when one answers (PulseAudio, or PipeWire's PulseAudio
// service), whose sinks are this library's devices; where there is no server
// (one that is there but does not answer is waited for by no other output
// either), or when SDL_AUDIODRIVER names one of SDL's audio drivers, SDL2
// audio, whose devices are the ones SDL lists, in SDL's order. On Windows it is waveOut. Streams
// are MPEG audio (MP3) decoded (on Linux by libmpg123, on Windows by the
// system's codec) straight from the caller's bytes, which are never copied and
// must stay valid until the stream is closed.
//
// Life of the library:
//   configured  sound_set_buffer_size, sound_device_count, sound_device_name
//               and sound_set_device may be called in any order
//   initialised sound_init opened the output device; it runs from now on and
//               plays silence until a stream is played on one of its channels
//   closed      sound_close released the device, every open stream and the
//               output's audio system; the settings are kept and sound_init may
//               follow
// Calls never overlap: one thread at a time calls the library (the program's
// main thread; its quit path closes it from a thread of its own while the
// main thread waits, so that a close that hangs cannot hold the display).
// The device plays on the output's thread and each stream is decoded on a
// thread of its own; neither ever calls back into the program.
//
// Failures return false, null or -1; sound_last_error says why.
#include <cstdint>

struct SoundStream;  // an open stream: decoder, decoded-audio buffer, play position

enum class SoundError : int {
  none = 0,
  invalid_param,        // out-of-range value, null handle or data
  not_initialised,      // the call needs sound_init first
  already_initialised,  // sound_init twice without sound_close between
  no_audio_driver,      // the output's audio system could not start (no such driver)
  device_open_failed,   // the chosen output device could not be opened
  unsupported_format,   // bytes no decoder of this library understands
  decoder_failed,       // the decoder could not be set up
  no_free_channel,      // every channel is busy, or the asked one is
  already_played,       // a stream plays once; it is playing or has been played
  output_gone,          // the output the chosen device was listed by is gone (a sound server
                        // gone for good); the device list is to be read again
};

// Channels of sound_stream_play.
constexpr int sound_any_channel = -1;
constexpr int sound_max_channels = 64;

// Device choice of sound_set_device.
constexpr int sound_default_device = -1;

// Why the last failing call failed (none after a call that succeeded).
SoundError sound_last_error();

// --- configuration (before sound_init) -------------------------------------

// Length in milliseconds of the buffer of decoded audio that each playing stream
// keeps ahead of the device (the output latency budget); 25 to 2000, 200 by
// default. The device's own buffer is a quarter of it or less. Takes effect at
// the next sound_init. False, and nothing changes, outside the range.
bool sound_set_buffer_size(int milliseconds);

// Reads the device list of the output anew and returns how many devices it
// holds, 0 or more. Starts the output's audio system on first use, which then
// stays up until sound_close. The list, which sound_device_name and
// sound_set_device index, stays as read until the next sound_device_count or
// sound_close: nothing else (a failed sound_init included) changes it.
int sound_device_count();

// The name of device i, 0 <= i < sound_device_count(); null for any other i.
// No two devices of the list have the same name: where the output calls two
// devices alike ("Speakers"), the later ones are numbered ("Speakers (2)").
// The text belongs to the library and stays valid until the next
// sound_device_count or sound_close.
const char* sound_device_name(int i);

// Chooses the device that sound_init opens: an index of the device list, or
// sound_default_device (-1) for the system's default device. False, and the
// choice is unchanged, for an index outside the list. The choice is the
// device itself, by what tells it apart from every other (for a sound server
// the sink's own name, not its description): every sound_init finds it again
// in a new listing (the list may have changed: a sound server restarted, a
// device was unplugged, sound_close forgot it), and fails with
// device_open_failed when it is no longer there, never opening another. When
// the output it was listed by is no longer available (a sound server gone for
// good), sound_init fails with output_gone, never opening another output's
// device; a new sound_device_count lists what there is now. A sound server
// that restarted is the same output: its device is found again.
bool sound_set_device(int device);

// --- running ----------------------------------------------------------------

// Opens the chosen device at `rate` Hz (8000..192000), 16-bit stereo, with
// `channels` software channels (1..sound_max_channels) on which streams play
// and are mixed. True only when the device really opened and started. A failed
// init leaves the library configured, so it can be retried (with another
// device, or after the device became available).
bool sound_init(int rate, int channels);

// Releases every open stream, the device and the output's audio system. Stream
// handles are invalid afterwards. Does nothing when nothing is open.
void sound_close();

// --- streams ----------------------------------------------------------------

// Opens a stream over `size` bytes at `data`. The bytes are decoded in place
// and must outlive the stream. The data's own layout (rate, channels) decides
// the stream's format; the decoder converts it to the mixing rate in stereo. A
// stream plays once, never looping. The first buffer's worth is decoded here,
// so the stream is ready to be heard at once. Needs sound_init. Null when the
// bytes are not MPEG audio or the library is not initialised.
SoundStream* sound_stream_open_memory(const unsigned char* data, uint32_t size);

// Starts the stream from its beginning on `channel` (0 <= channel < the init's
// channel count) or on the lowest free channel (sound_any_channel). Returns the
// channel, or -1 when none is free, the stream is null, or it has already been
// played (it plays once, and its channel is free again when it has ended).
int sound_stream_play(int channel, SoundStream* stream);

// Milliseconds of the stream's audio that the listener has heard: what has
// left the device (with a sound server: the server and its sink, their
// latency counted), not what was handed to it. 0 until the stream's first
// frame is heard, then at least 1 (so the first non-zero position is the
// moment the stream is first heard), whole milliseconds from there, up to the
// stream's length when it has ended. 0 for a null stream. If the device goes
// away during playback the position keeps the device's pace or stops, and
// sound_device_lost says so.
uint32_t sound_stream_position_ms(const SoundStream* stream);

// Whether the whole stream has been heard: it has been played to its end and
// its position has reached its length. False for a null stream.
bool sound_stream_ended(const SoundStream* stream);

// Null while the open device plays, or when none is open; once the device has
// stopped for good in the middle of playback (the sound server went away, the
// device was removed or failed), a few words why, such as "the sound server
// went away": what the listener is to be told. A device that merely stalls (a
// frozen sound server) is not lost: its positions stand still. Never waits
// for the device.
const char* sound_device_lost();

// Stops the stream if it plays, ends its decoder and frees it. False for null.
// Returns at once whatever the device does (the device stays open).
bool sound_stream_close(SoundStream* stream);
