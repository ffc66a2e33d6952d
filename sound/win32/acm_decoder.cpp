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
  size_t next = 0;  // the next frame to hand to the codec
  Mp3StreamLayout layout;
  HACMSTREAM stream = nullptr;
  std::vector<int16_t> pcm;       // the codec's output, interleaved as the data's channels
  uint32_t pcm_frames = 0;        // frames in `pcm`
  uint32_t pcm_read = 0;          // of those, given out or dropped
  bool pcm_was_full = false;      // the last conversion filled `pcm`: the codec may hold more
  bool data_ended = false;        // every frame has gone to the codec
  uint64_t to_skip = 0;           // frames still to drop at the start (delays)
  uint64_t to_give = UINT64_MAX;  // frames still to give (the music's length, when known)

  // Data at another rate than the mixer's goes on through the system's PCM
  // converter, which brings it to the mixing rate in stereo.
  HACMSTREAM resampler = nullptr;
  std::vector<int16_t> converted;  // its output: stereo at the mixing rate
  uint32_t converted_frames = 0;
  uint32_t converted_read = 0;
  bool resampler_ended = false;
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
    const DWORD flags = ACM_STREAMCONVERTF_BLOCKALIGN |
                        (d.next == d.layout.first_frame ? ACM_STREAMCONVERTF_START : 0);
    const size_t before = d.next;
    if (!convert(d, bytes, flags)) {
      // A frame the codec cannot take: go on from the next intact frame, with
      // the codec started afresh.
      acmStreamReset(d.stream, 0);
      d.next = find_mp3_frame(d.data, d.size, before + 1, &d.layout.frame);
      d.pcm_frames = 0;
      continue;
    }
    // A codec that took nothing and gave nothing must not stall us; one that
    // took nothing because its output was full gets the same bytes again.
    if (d.next == before && d.pcm_frames == 0) d.next += bytes;
    if (d.pcm_frames > 0) return true;
  }
}

void acm_close(void* decoder);

void* acm_open(const unsigned char* data, size_t size, long rate, SoundError* error) {
  Mp3StreamLayout layout;
  if (data == nullptr || !scan_mp3_stream(data, size, &layout)) {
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
  if (acmStreamOpen(&d->stream, nullptr, &source.wfx, &target, nullptr, 0, 0,
                    ACM_STREAMOPENF_NONREALTIME) != MMSYSERR_NOERROR) {
    // No MPEG Layer III codec on this system, or one that refuses the layout.
    delete d;
    *error = SoundError::decoder_failed;
    return nullptr;
  }
  // Room for what a chunk decodes to, twice over: the codec may hand out
  // more than one chunk's worth in one call.
  DWORD wanted = 0;
  const DWORD chunk_bytes = layout.frame.frame_bytes * (frames_per_chunk + 1);
  if (acmStreamSize(d->stream, chunk_bytes, &wanted, ACM_STREAMSIZEF_SOURCE) != MMSYSERR_NOERROR)
    wanted = 0;
  const size_t samples =
      std::max<size_t>(wanted / 2, static_cast<size_t>(layout.frame.samples) *
                                       (frames_per_chunk + 1) * layout.frame.channels) *
      2;
  d->pcm.assign(samples, 0);
  if (layout.gapless) {
    d->to_skip = layout.encoder_delay + mp3_decoder_delay;
    d->to_give = layout.total_samples;
  }
  if (layout.frame.rate != rate) {
    // The codec gives the data's own rate; the system's PCM converter brings
    // it to the mixer's. Without one the data cannot be played here.
    WAVEFORMATEX native = target;
    WAVEFORMATEX mixing = pcm_format(static_cast<int>(rate), 2);
    if (acmStreamOpen(&d->resampler, nullptr, &native, &mixing, nullptr, 0, 0,
                      ACM_STREAMOPENF_NONREALTIME) != MMSYSERR_NOERROR) {
      d->resampler = nullptr;
      acm_close(d);
      *error = SoundError::unsupported_format;
      return nullptr;
    }
    DWORD converted_bytes = 0;
    if (acmStreamSize(d->resampler, static_cast<DWORD>(d->pcm.size() * sizeof(int16_t)),
                      &converted_bytes, ACM_STREAMSIZEF_SOURCE) != MMSYSERR_NOERROR) {
      converted_bytes = 0;
    }
    // Room for all a refill of `pcm` converts to, with some over: the converter
    // then always takes the whole run it is given.
    const size_t most = d->pcm.size() / static_cast<size_t>(layout.frame.channels) * 2 *
                        static_cast<size_t>(rate) / static_cast<size_t>(layout.frame.rate);
    d->converted.assign(std::max<size_t>(converted_bytes / 2, most) + 4096, 0);
  }
  return d;
}

SoundFormat acm_format(void* decoder) {
  const auto* d = static_cast<const AcmDecoder*>(decoder);
  return SoundFormat{d->layout.frame.rate, d->layout.frame.channels};
}

// The next run of the music's frames in the data's own layout, trimmed as a
// gapless decoder trims it: up to `most` frames at *at. 0 at the end.
uint32_t take_native(AcmDecoder& d, uint32_t most, const int16_t** at) {
  while (d.to_give > 0) {
    if (d.pcm_read == d.pcm_frames && !decode_more(d)) return 0;
    const uint32_t ready = d.pcm_frames - d.pcm_read;
    if (d.to_skip > 0) {
      const uint32_t dropped = static_cast<uint32_t>(std::min<uint64_t>(d.to_skip, ready));
      d.to_skip -= dropped;
      d.pcm_read += dropped;
      continue;
    }
    const uint32_t taken = static_cast<uint32_t>(std::min<uint64_t>({ready, most, d.to_give}));
    *at = d.pcm.data() + static_cast<size_t>(d.pcm_read) * d.layout.frame.channels;
    d.pcm_read += taken;
    d.to_give -= taken;
    return taken;
  }
  return 0;
}

// Refills `converted` through the PCM converter. False once it has given everything.
bool resample_more(AcmDecoder& d) {
  while (!d.resampler_ended) {
    const int16_t* at = nullptr;
    const uint32_t frames =
        take_native(d, static_cast<uint32_t>(d.pcm.size()) / 2 / d.layout.frame.channels, &at);
    static int16_t no_source = 0;
    ACMSTREAMHEADER header{};
    header.cbStruct = sizeof header;
    // The converter reads the codec's output in place and never writes to it.
    header.pbSrc = reinterpret_cast<LPBYTE>(const_cast<int16_t*>(frames > 0 ? at : &no_source));
    header.cbSrcLength = frames * static_cast<DWORD>(d.layout.frame.channels) * 2;
    header.pbDst = reinterpret_cast<LPBYTE>(d.converted.data());
    header.cbDstLength = static_cast<DWORD>(d.converted.size() * sizeof(int16_t));
    const DWORD source_bytes = header.cbSrcLength;
    if (frames == 0) d.resampler_ended = true;  // this call hands over the converter's last samples
    const DWORD flags = ACM_STREAMCONVERTF_BLOCKALIGN | (frames == 0 ? ACM_STREAMCONVERTF_END : 0);
    if (acmStreamPrepareHeader(d.resampler, &header, 0) != MMSYSERR_NOERROR) return false;
    const MMRESULT result = acmStreamConvert(d.resampler, &header, flags);
    const DWORD produced = header.cbDstLengthUsed;
    header.cbSrcLength = source_bytes;
    acmStreamUnprepareHeader(d.resampler, &header, 0);
    if (result != MMSYSERR_NOERROR) return false;
    d.converted_frames = produced / 4;
    d.converted_read = 0;
    if (d.converted_frames > 0) return true;
  }
  return false;
}

DecodeStatus acm_read(void* decoder, int16_t* out, uint32_t frames, uint32_t* decoded) {
  auto& d = *static_cast<AcmDecoder*>(decoder);
  *decoded = 0;
  while (*decoded < frames) {
    int16_t* to = out + static_cast<size_t>(*decoded) * 2;
    if (d.resampler != nullptr) {
      if (d.converted_read == d.converted_frames && !resample_more(d))
        return DecodeStatus::finished;
      const uint32_t ready = std::min(d.converted_frames - d.converted_read, frames - *decoded);
      std::memcpy(to, d.converted.data() + static_cast<size_t>(d.converted_read) * 2,
                  static_cast<size_t>(ready) * 4);
      d.converted_read += ready;
      *decoded += ready;
      continue;
    }
    const int16_t* in = nullptr;
    const uint32_t ready = take_native(d, frames - *decoded, &in);
    if (ready == 0) return DecodeStatus::finished;
    if (d.layout.frame.channels == 2) {
      std::memcpy(to, in, static_cast<size_t>(ready) * 4);
    } else {
      for (uint32_t i = 0; i < ready; ++i) to[2 * i] = to[2 * i + 1] = in[i];
    }
    *decoded += ready;
  }
  const bool ended = d.resampler != nullptr
                         ? d.resampler_ended && d.converted_read == d.converted_frames
                         : d.to_give == 0;
  return ended ? DecodeStatus::finished : DecodeStatus::more;
}

void acm_close(void* decoder) {
  auto* d = static_cast<AcmDecoder*>(decoder);
  if (d == nullptr) return;
  if (d->resampler != nullptr) acmStreamClose(d->resampler, 0);
  if (d->stream != nullptr) acmStreamClose(d->stream, 0);
  delete d;
}

}  // namespace

const SoundDecoder acm_decoder = {"acm", acm_open, acm_format, acm_read, acm_close};
