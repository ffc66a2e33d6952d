#include "sound/win32/acm_decoder.h"

// clang-format off
#include <windows.h>
#include <mmreg.h>
#include <msacm.h>
// clang-format on

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "sound/win32/mp3_stream_scan.h"

namespace {

// Frames handed to the codec per conversion: about 100 ms of MPEG-1 audio,
// little enough that the decoder thread's refills stay short.
constexpr uint32_t frames_per_chunk = 4;

struct AcmDecoder {
  const unsigned char* data = nullptr;
  size_t size = 0;
  size_t next = 0;                 // the next frame to hand to the codec
  Mp3StreamLayout layout;
  HACMSTREAM stream = nullptr;
  std::vector<int16_t> pcm;        // the codec's output, interleaved as the data's channels
  uint32_t pcm_frames = 0;         // frames in `pcm`
  uint32_t pcm_read = 0;           // of those, given out or dropped
  bool pcm_was_full = false;       // the last conversion filled `pcm`: the codec may hold more
  bool data_ended = false;         // every frame has gone to the codec
  uint64_t to_skip = 0;            // frames still to drop at the start (delays)
  uint64_t to_give = UINT64_MAX;   // frames still to give (the music's length, when known)
};

MPEGLAYER3WAVEFORMAT source_format(const Mp3FrameInfo& frame) {
  MPEGLAYER3WAVEFORMAT f{};
  f.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
  f.wfx.nChannels = static_cast<WORD>(frame.channels);
  f.wfx.nSamplesPerSec = static_cast<DWORD>(frame.rate);
  f.wfx.nAvgBytesPerSec = static_cast<DWORD>(frame.bitrate_kbps) * 125;
  f.wfx.nBlockAlign = 1;
  f.wfx.wBitsPerSample = 0;
  f.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
  f.wID = MPEGLAYER3_ID_MPEG;
  f.fdwFlags = MPEGLAYER3_FLAG_PADDING_ISO;
  f.nBlockSize = static_cast<WORD>(frame.frame_bytes);
  f.nFramesPerBlock = 1;
  f.nCodecDelay = 0;
  return f;
}

WAVEFORMATEX pcm_format(int rate, int channels) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = static_cast<WORD>(channels);
  f.nSamplesPerSec = static_cast<DWORD>(rate);
  f.wBitsPerSample = 16;
  f.nBlockAlign = static_cast<WORD>(channels * 2);
  f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
  f.cbSize = 0;
  return f;
}

// The bytes of up to frames_per_chunk whole frames from d.next on; skips
// damage first by finding the next intact frame. 0 at the data's end.
size_t next_chunk(AcmDecoder& d) {
  d.next = find_mp3_frame(d.data, d.size, d.next, &d.layout.frame);
  size_t end = d.next;
  for (uint32_t i = 0; i < frames_per_chunk && end < d.size; ++i) {
    Mp3FrameInfo frame;
    if (!read_mp3_frame_header(d.data + end, d.size - end, &frame)) break;
    if (end + frame.frame_bytes > d.size) break;  // a cut-off last frame is not audio
    end += frame.frame_bytes;
  }
  return end - d.next;
}

// One call of the codec over `bytes` from d.next (0 bytes: take what it still
// holds). False when the codec refused the call.
bool convert(AcmDecoder& d, size_t bytes, DWORD flags) {
  ACMSTREAMHEADER header{};
  header.cbStruct = sizeof header;
  // The codec reads the caller's bytes in place and never writes to them.
  static unsigned char no_source = 0;
  header.pbSrc = bytes > 0 ? const_cast<unsigned char*>(d.data + d.next) : &no_source;
  header.cbSrcLength = static_cast<DWORD>(bytes);
  header.pbDst = reinterpret_cast<LPBYTE>(d.pcm.data());
  header.cbDstLength = static_cast<DWORD>(d.pcm.size() * sizeof(int16_t));
  if (acmStreamPrepareHeader(d.stream, &header, 0) != MMSYSERR_NOERROR) return false;
  const MMRESULT result = acmStreamConvert(d.stream, &header, flags);
  const DWORD used = header.cbSrcLengthUsed;
  const DWORD produced = header.cbDstLengthUsed;
  header.cbSrcLength = static_cast<DWORD>(bytes);
  acmStreamUnprepareHeader(d.stream, &header, 0);
  if (result != MMSYSERR_NOERROR) return false;
  d.next += std::min<size_t>(used, bytes);
  const uint32_t frame_bytes = static_cast<uint32_t>(d.layout.frame.channels) * 2;
  d.pcm_frames = produced / frame_bytes;
  d.pcm_read = 0;
  d.pcm_was_full = produced + frame_bytes > header.cbDstLength;
  return true;
}

// Refills `pcm` from the codec. False once the codec has given everything.
bool decode_more(AcmDecoder& d) {
  for (;;) {
    // First what the codec may still hold from the last call, then new frames.
    if (d.pcm_was_full || d.data_ended) {
      if (!convert(d, 0, ACM_STREAMCONVERTF_BLOCKALIGN)) d.pcm_frames = 0;
      if (d.pcm_frames > 0) return true;
      if (d.data_ended) return false;
    }
    const size_t bytes = next_chunk(d);
    if (bytes == 0) {
      d.data_ended = true;
      // The codec's last samples come with the end flag.
      if (convert(d, 0, ACM_STREAMCONVERTF_END) && d.pcm_frames > 0) return true;
      continue;
    }
    const DWORD flags = ACM_STREAMCONVERTF_BLOCKALIGN | (d.next == d.layout.first_frame ? ACM_STREAMCONVERTF_START : 0);
    const size_t before = d.next;
    if (!convert(d, bytes, flags)) {
      // A frame the codec cannot take: go on from the next intact frame, with
      // the codec started afresh.
      acmStreamReset(d.stream, 0);
      d.next = find_mp3_frame(d.data, d.size, before + 1, &d.layout.frame);
      d.pcm_frames = 0;
      continue;
    }
    if (d.next == before) d.next += bytes;  // a codec that took nothing must not stall us
    if (d.pcm_frames > 0) return true;
  }
}

void* acm_open(const unsigned char* data, size_t size, long rate, SoundError* error) {
  Mp3StreamLayout layout;
  if (data == nullptr || !scan_mp3_stream(data, size, &layout)) {
    *error = SoundError::unsupported_format;
    return nullptr;
  }
  // The codec gives the data's own rate; bringing another rate to the mixer's
  // would need a resampler this decoder does not have.
  if (layout.frame.rate != rate) {
    *error = SoundError::unsupported_format;
    return nullptr;
  }
  auto* d = new (std::nothrow) AcmDecoder;
  if (d == nullptr) {
    *error = SoundError::decoder_failed;
    return nullptr;
  }
  d->data = data;
  d->size = size;
  d->layout = layout;
  d->next = layout.first_frame;
  MPEGLAYER3WAVEFORMAT source = source_format(layout.frame);
  WAVEFORMATEX target = pcm_format(layout.frame.rate, layout.frame.channels);
  if (acmStreamOpen(&d->stream, nullptr, &source.wfx, &target, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME) !=
      MMSYSERR_NOERROR) {
    // No MPEG Layer III codec on this system, or one that refuses the layout.
    delete d;
    *error = SoundError::decoder_failed;
    return nullptr;
  }
  // Room for what a chunk decodes to, twice over: the codec may hand out
  // more than one chunk's worth in one call.
  DWORD wanted = 0;
  const DWORD chunk_bytes = layout.frame.frame_bytes * (frames_per_chunk + 1);
  if (acmStreamSize(d->stream, chunk_bytes, &wanted, ACM_STREAMSIZEF_SOURCE) != MMSYSERR_NOERROR) wanted = 0;
  const size_t samples = std::max<size_t>(wanted / 2, static_cast<size_t>(layout.frame.samples) *
                                                          (frames_per_chunk + 1) * layout.frame.channels) * 2;
  d->pcm.assign(samples, 0);
  if (layout.gapless) {
    d->to_skip = layout.encoder_delay + mp3_decoder_delay;
    d->to_give = layout.total_samples;
  }
  return d;
}

SoundFormat acm_format(void* decoder) {
  const auto* d = static_cast<const AcmDecoder*>(decoder);
  return SoundFormat{d->layout.frame.rate, d->layout.frame.channels};
}

DecodeStatus acm_read(void* decoder, int16_t* out, uint32_t frames, uint32_t* decoded) {
  auto& d = *static_cast<AcmDecoder*>(decoder);
  *decoded = 0;
  const int channels = d.layout.frame.channels;
  while (*decoded < frames && d.to_give > 0) {
    if (d.pcm_read == d.pcm_frames && !decode_more(d)) return DecodeStatus::finished;
    uint32_t ready = d.pcm_frames - d.pcm_read;
    if (d.to_skip > 0) {
      const uint32_t dropped = static_cast<uint32_t>(std::min<uint64_t>(d.to_skip, ready));
      d.to_skip -= dropped;
      d.pcm_read += dropped;
      continue;
    }
    ready = static_cast<uint32_t>(std::min<uint64_t>({ready, frames - *decoded, d.to_give}));
    const int16_t* in = d.pcm.data() + static_cast<size_t>(d.pcm_read) * channels;
    int16_t* to = out + static_cast<size_t>(*decoded) * 2;
    if (channels == 2) {
      std::memcpy(to, in, static_cast<size_t>(ready) * 4);
    } else {
      for (uint32_t i = 0; i < ready; ++i) to[2 * i] = to[2 * i + 1] = in[i];
    }
    d.pcm_read += ready;
    *decoded += ready;
    d.to_give -= ready;
  }
  return d.to_give == 0 ? DecodeStatus::finished : DecodeStatus::more;
}

void acm_close(void* decoder) {
  auto* d = static_cast<AcmDecoder*>(decoder);
  if (d == nullptr) return;
  if (d->stream != nullptr) acmStreamClose(d->stream, 0);
  delete d;
}

}  // namespace

const SoundDecoder acm_decoder = {"acm", acm_open, acm_format, acm_read, acm_close};
