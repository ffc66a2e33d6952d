/*
 * Renders each note sample by sample, adding it into a StereoBuffer with out.add. render_note
 * dispatches to a voice through render_voice, then fades the buffer over the 5 ms before the end
 * computed by note_frames, so note_frames must keep each voice's loop length in step with its
 * recipe. Pitched voices start their oscillators at clock_phase so repeated notes continue one
 * wave. Filter sweeps are retuned every control_every frames, and the first retune falls on frame
 * 0, before any filter runs.
 */
#include "instruments.h"

#include <algorithm>
#include <array>

#include "synth_parts.h"

namespace {

constexpr double frame_s = 1.0 / sample_rate_hz;
// Filters are retuned every few frames: the sweeps are slow next to that, and tan() is not free.
constexpr int control_every = 16;

struct PanGains {
  float l, r;
};
// Constant-power pan: pan -1 maps to angle 0 (l 1, r 0), pan 0 to pi/4 (both about 0.707), pan 1
// to pi/2. The voices multiply by 1.41 so a centred note keeps roughly unity gain per channel.
PanGains pan_gains(float pan) {
  double a = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * pi / 4.0;
  return {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
}

// Truncates toward zero: 0.005 s gives 220 frames, 1.1 s gives 48510.
int64_t seconds_to_frames(double s) { return static_cast<int64_t>(s * sample_rate_hz); }

// Phase in [0, 1) of a free-running oscillator at `hz` when the note starts.
double clock_phase(double hz, const NoteEvent& n) {
  // Example: 440 Hz at clock_frame 100 is 0.9977 cycles, so the oscillator starts at phase 0.9977;
  // at clock_frame 44100 it is 440 whole cycles and starts at 0.
  const double cycles = hz * static_cast<double>(n.clock_frame) / sample_rate_hz;
  return cycles - std::floor(cycles);
}

// Percussion -------------------------------------------------------------------------------

// Sine with a fast downward pitch sweep onto the note (the key's root, so the kick's tone sits
// in the harmony), a short noise click for the attack, lightly driven. The body is kept a few
// dB under the click and its tail short, so the kick punches without booming under the bass.
void kick(const NoteEvent& n, StereoBuffer& out, uint32_t seed) {
  Noise noise(seed);
  SineOsc body;
  Svf click_filter;
  click_filter.set(3000.0, 0.7);
  const double base = midi_to_hz(n.note);
  const int64_t frames = seconds_to_frames(1.1);
  for (int64_t i = 0; i < frames; ++i) {
    double t = i * frame_s;
    // With a kick_note of A1 (55 Hz) the pitch starts at 205 Hz, drops fast through the 4 ms term,
    // then settles toward 55 Hz with the 22 ms term.
    double hz = base + 120.0 * std::exp(-t / 0.022) + 30.0 * std::exp(-t / 0.004);
    float amp = static_cast<float>(std::exp(-t / 0.15) * std::min(1.0, t / 0.0015));
    float s = body.next(hz) * amp * 0.5f;
    float click =
        click_filter.run(noise.next()).band * static_cast<float>(std::exp(-t / 0.004)) * 0.6f;
    // Mono: pan is ignored and both channels get the same sample.
    float v = soft_clip(1.6f * (s + click)) * 0.85f * n.velocity;
    out.add(n.start + i, v, v);
  }
}

void snare(const NoteEvent& n, StereoBuffer& out, uint32_t seed) {
  Noise noise(seed);
  SineOsc tone;
  Svf body, sizzle;
  body.set(1800.0, 0.8);
  sizzle.set(5200.0, 0.7);
  const int64_t frames = seconds_to_frames(0.6);
  PanGains p = pan_gains(n.pan);
  Decay crack_env(0.07), air_env(0.11), pitch_env(0.01), ring_env(0.05);
  for (int64_t i = 0; i < frames; ++i) {
    double t = i * frame_s;
    // One noise sample feeds both filters, so crack and sizzle come from the same burst.
    float x = noise.next();
    float crack = body.run(x).band * 1.3f * crack_env.next();
    float air = sizzle.run(x).high * 0.5f * air_env.next();
    float ring = tone.next(180.0 + 60.0 * pitch_env.next()) * ring_env.next() * 0.7f;
    float attack = static_cast<float>(std::min(1.0, t / 0.001));
    float v = (crack + air + ring) * attack * 0.55f * n.velocity;
    out.add(n.start + i, v * p.l * 1.41f, v * p.r * 1.41f);
  }
}

// Several quick noise bursts followed by a short room tail: hands, not a drum.
void clap(const NoteEvent& n, StereoBuffer& out, uint32_t seed) {
  Noise noise(seed);
  Svf band;
  band.set(1300.0, 1.6);
  const int64_t frames = seconds_to_frames(0.55);
  for (int64_t i = 0; i < frames; ++i) {
    double t = i * frame_s;
    double env = 0.0;
    for (double burst : {0.0, 0.009, 0.018}) {
      // Taking the maximum instead of the sum keeps overlapping bursts from stacking; each 4 ms
      // burst has mostly died before the next starts 9 ms later.
      if (t >= burst) env = std::max(env, std::exp(-(t - burst) / 0.004));
    }
    if (t >= 0.026) env = std::max(env, 0.8 * std::exp(-(t - 0.026) / 0.09));
    float v = band.run(noise.next()).band * static_cast<float>(env) * 0.9f * n.velocity;
    out.add(n.start + i, v, v);
  }
}

void hat(const NoteEvent& n, StereoBuffer& out, uint32_t seed, double decay_s) {
  Noise noise(seed);
  Svf high, band;
  high.set(7000.0, 0.7);
  band.set(10000.0, 1.2);
  // Six decay times: the closed hat (0.035 s) lasts 0.21 s, the open hat (0.2 s) 1.2 s;
  // note_frames repeats these products.
  const int64_t frames = seconds_to_frames(decay_s * 6.0);
  PanGains p = pan_gains(n.pan);
  Decay decay(decay_s);
  for (int64_t i = 0; i < frames; ++i) {
    double t = i * frame_s;
    float x = noise.next();
    float v = (high.run(x).high * 0.7f + band.run(x).band * 0.5f) * decay.next() *
              static_cast<float>(std::min(1.0, t / 0.0008)) * 0.45f * n.velocity;
    out.add(n.start + i, v * p.l * 1.41f, v * p.r * 1.41f);
  }
}

// A wide wash of noise in both channels from separate generators, so it opens the stereo field.
void crash(const NoteEvent& n, StereoBuffer& out, uint32_t seed) {
  // A second, differently seeded generator decorrelates the channels; the unsigned product wraps,
  // which still gives a fixed seed.
  Noise nl(seed), nr(seed * 7919u + 13u);
  Svf hl, hr;
  hl.set(4500.0, 0.6);
  hr.set(4500.0, 0.6);
  const int64_t frames = seconds_to_frames(3.4);
  for (int64_t i = 0; i < frames; ++i) {
    double t = i * frame_s;
    // 55 % fast 80 ms splash over a 45 % 0.7 s tail, with a 1 ms rise.
    float env = static_cast<float>((0.55 * std::exp(-t / 0.08) + 0.45 * std::exp(-t / 0.7)) *
                                   std::min(1.0, t / 0.001));
    float g = env * 0.6f * n.velocity;
    out.add(n.start + i, hl.run(nl.next()).high * g, hr.run(nr.next()).high * g);
  }
}

// Noise through a band-pass that climbs over the gate: the classic lift into a new section.
void riser(const NoteEvent& n, StereoBuffer& out, uint32_t seed) {
  Noise nl(seed), nr(seed ^ 0xA5A5A5A5u);
  Svf bl, br;
  // Unlike the other percussion, the riser lasts exactly its gate, and note_frames adds no fixed
  // time or tail for it.
  const double gate = static_cast<double>(n.length) * frame_s;
  for (int64_t i = 0; i < n.length; ++i) {
    double u = static_cast<double>(i) / static_cast<double>(n.length);
    if (i % control_every == 0) {
      // The centre climbs exponentially: 250 Hz at u 0, about 1320 Hz halfway, 7000 Hz at the end;
      // the right filter sits 7 % higher for width.
      double hz = 250.0 * std::pow(28.0, u);
      bl.set(hz, 2.5);
      br.set(hz * 1.07, 2.5);
    }
    float g =
        static_cast<float>(u * u * std::min(1.0, (gate - i * frame_s) / 0.01)) * 0.5f * n.velocity;
    out.add(n.start + i, bl.run(nl.next()).band * g, br.run(nr.next()).band * g);
  }
}

// A deep sine thump with a long tail: the soft downbeat that opens the closing section.
void boom(const NoteEvent& n, StereoBuffer& out, uint32_t) {
  SineOsc s;
  const double base = midi_to_hz(n.note);
  const int64_t frames = seconds_to_frames(3.4);
  for (int64_t i = 0; i < frames; ++i) {
    double t = i * frame_s;
    // Starts 40 Hz above the note and settles within a few 60 ms time constants.
    double hz = base + 40.0 * std::exp(-t / 0.06);
    float v = s.next(hz) * static_cast<float>(std::exp(-t / 0.7) * std::min(1.0, t / 0.004)) *
              0.8f * n.velocity;
    out.add(n.start + i, v, v);
  }
}

// Pitched voices ---------------------------------------------------------------------------

// Saw and square a step apart, a sine an octave below for weight, through a plucked low-pass.
void bass(const NoteEvent& n, StereoBuffer& out, uint32_t) {
  SawOsc saw;
  SquareOsc sq;
  SineOsc sub;
  Svf lp;
  Adsr amp{0.003f, 0.3f, 0.8f, 0.03f};
  const double hz = midi_to_hz(n.note);
  // note_frames assumes a tail of seven times the release given here (0.03 s), so changing a
  // release means changing note_frames too; the same holds for acid, pad, stab and lead.
  const int64_t frames = n.length + seconds_to_frames(amp.tail_s());
  AdsrRun env(amp, n.length);
  const double base_cut = 140.0 + 700.0 * n.brightness;
  saw.phase = clock_phase(hz, n);
  sq.phase = clock_phase(hz * 1.003, n);
  sub.phase = clock_phase(hz, n);
  for (int64_t i = 0; i < frames; ++i) {
    double t = i * frame_s;
    // At brightness 0.5 the cutoff starts at 1960 Hz (4 × 490) and closes toward 490 Hz with a 90
    // ms time constant.
    if (i % control_every == 0) lp.set(base_cut * (1.0 + 3.0 * std::exp(-t / 0.09)), 1.1);
    float raw = saw.next(hz) * 0.6f + sq.next(hz * 1.003) * 0.4f;
    // The sine bypasses the low-pass, so the low end stays steady while the saw and square are
    // plucked.
    float v = lp.run(raw).low * 0.55f + sub.next(hz) * 0.65f;
    v = soft_clip(v * 1.2f) * env.next() * 0.55f * n.velocity;
    out.add(n.start + i, v, v);
  }
}

// Resonant squelch: a single saw, a high-Q low-pass with a strong decaying sweep, then drive.
void acid(const NoteEvent& n, StereoBuffer& out, uint32_t) {
  SawOsc saw;
  Svf lp;
  Adsr amp{0.002f, 0.2f, 0.6f, 0.02f};
  const double hz = midi_to_hz(n.note);
  const int64_t frames = n.length + seconds_to_frames(amp.tail_s());
  AdsrRun env(amp, n.length);
  // Velocities above 0.85 count as accents and get the full sweep.
  const double accent = n.velocity > 0.85f ? 1.0 : 0.45;
  saw.phase = clock_phase(hz, n);
  for (int64_t i = 0; i < frames; ++i) {
    double t = i * frame_s;
    if (i % control_every == 0) {
      // At brightness 0.5 an accented note starts near 2130 Hz, an unaccented one near 1195 Hz;
      // both settle at 430 Hz.
      double cut = 180.0 + (400.0 + 2600.0 * n.brightness) * accent * std::exp(-t / 0.11) +
                   500.0 * n.brightness;
      lp.set(cut, 5.5);
    }
    float v = soft_clip(lp.run(saw.next(hz)).low * 2.2f) * env.next() * 0.32f * n.velocity;
    out.add(n.start + i, v, v);
  }
}

// A stack of slightly detuned saws spread across the field, slow to rise and slow to fade.
template <int voice_count>
void saw_stack(const NoteEvent& n, StereoBuffer& out, const std::array<float, voice_count>& cents,
               const std::array<float, voice_count>& pans, const Adsr& amp, double cut_lo,
               double cut_hi, double sweep_s, float gain) {
  std::array<SawOsc, voice_count> osc;
  Svf fl, fr;
  const double hz = midi_to_hz(n.note);
  const int64_t frames = n.length + seconds_to_frames(amp.tail_s());
  AdsrRun env(amp, n.length);
  std::array<double, voice_count> freq;
  std::array<PanGains, voice_count> pg;
  for (int v = 0; v < voice_count; ++v) {
    // Cents to ratio: +12 cents multiplies the pitch by about 1.007.
    freq[v] = hz * std::exp2(cents[v] / 1200.0);
    pg[v] = pan_gains(pans[v]);
    // A per-voice offset of 0.137 cycles keeps the stack from starting in phase; the next line
    // wraps it back into [0, 1).
    osc[v].phase = clock_phase(freq[v], n) + 0.137 * v;
    osc[v].phase -= std::floor(osc[v].phase);
  }
  const double base = cut_lo + (cut_hi - cut_lo) * n.brightness;
  for (int64_t i = 0; i < frames; ++i) {
    double t = i * frame_s;
    if (i % control_every == 0) {
      // sweep_s 0 (the pad) holds the cutoff still; otherwise it starts at 3.5 times base, e.g.
      // the stab at brightness 0.5 opens near 8225 Hz and closes toward 2350 Hz.
      double cut = sweep_s > 0.0 ? base * (1.0 + 2.5 * std::exp(-t / sweep_s)) : base;
      fl.set(cut, 0.9);
      fr.set(cut, 0.9);
    }
    float l = 0.0f, r = 0.0f;
    for (int v = 0; v < voice_count; ++v) {
      float s = osc[v].next(freq[v]);
      l += s * pg[v].l;
      r += s * pg[v].r;
    }
    float a = env.next() * gain * n.velocity;
    out.add(n.start + i, fl.run(l).low * a, fr.run(r).low * a);
  }
}

void pad(const NoteEvent& n, StereoBuffer& out, uint32_t) {
  saw_stack<4>(n, out, {-11.0f, -4.0f, 5.0f, 12.0f}, {-0.6f, -0.2f, 0.25f, 0.65f},
               Adsr{0.45f, 1.0f, 0.85f, 0.9f}, 350.0, 4000.0, 0.0, 0.075f);
}

void stab(const NoteEvent& n, StereoBuffer& out, uint32_t) {
  saw_stack<6>(n, out, {-17.0f, -9.0f, -3.0f, 3.0f, 9.0f, 17.0f},
               {-0.9f, -0.55f, -0.15f, 0.15f, 0.55f, 0.9f}, Adsr{0.002f, 0.16f, 0.15f, 0.09f},
               900.0, 3800.0, 0.06, 0.07f);
}

// Two detuned saws and a square an octave down, vibrato fading in on held notes. Each saw
// leans to one side, so the lead fills the stereo field while its centre stays the square.
void lead(const NoteEvent& n, StereoBuffer& out, uint32_t) {
  SawOsc s1, s2;
  SquareOsc sq;
  Svf lp_l, lp_r;
  Adsr amp{0.006f, 0.4f, 0.75f, 0.12f};
  const double hz = midi_to_hz(n.note);
  s1.phase = clock_phase(hz * 1.0035, n);
  s2.phase = clock_phase(hz * 0.9965, n);
  sq.phase = clock_phase(hz * 0.5, n);
  const int64_t frames = n.length + seconds_to_frames(amp.tail_s());
  AdsrRun env(amp, n.length);
  const double cut = 2500.0 + 5000.0 * n.brightness;
  PanGains p = pan_gains(n.pan);
  for (int64_t i = 0; i < frames; ++i) {
    double t = i * frame_s;
    if (i % control_every == 0) {
      lp_l.set(cut * (1.0 + 1.2 * std::exp(-t / 0.08)), 1.3);
      lp_r.set(cut * (1.0 + 1.2 * std::exp(-t / 0.08)), 1.3);
    }
    // Vibrato is absent for the first 180 ms, then reaches its full 0.6 % depth (about 10 cents)
    // at 480 ms, so only held notes wobble.
    double depth = std::clamp((t - 0.18) / 0.3, 0.0, 1.0) * 0.006;
    double f = hz * (1.0 + depth * std::sin(2.0 * pi * 5.6 * t));
    float a = s1.next(f * 1.0035), b = s2.next(f * 0.9965), c = sq.next(f * 0.5) * 0.3f;
    float e = env.next() * 0.2f * n.velocity;
    // Each channel hears its own saw at 0.55 and the other at 0.35, while the square is equal in
    // both.
    float l = lp_l.run(c + 0.55f * a + 0.35f * b).low * e;
    float r = lp_r.run(c + 0.55f * b + 0.35f * a).low * e;
    out.add(n.start + i, l * p.l * 1.41f, r * p.r * 1.41f);
  }
}

// Short bright pluck for arpeggios: the filter snaps shut, the body decays quickly.
void pluck(const NoteEvent& n, StereoBuffer& out, uint32_t) {
  SawOsc saw;
  SquareOsc sq;
  Svf lp;
  // Zero sustain: the note decays away even under a long gate, so its length is the gate plus a
  // fixed 0.5 s, as in note_frames.
  Adsr amp{0.002f, 0.16f, 0.0f, 0.05f};
  const double hz = midi_to_hz(n.note);
  const int64_t frames = n.length + seconds_to_frames(0.5);
  AdsrRun env(amp, n.length);
  const double cut = 700.0 + 4000.0 * n.brightness;
  PanGains p = pan_gains(n.pan);
  saw.phase = clock_phase(hz, n);
  sq.phase = clock_phase(hz * 2.001, n);
  for (int64_t i = 0; i < frames; ++i) {
    double t = i * frame_s;
    if (i % control_every == 0) lp.set(cut * (1.0 + 4.0 * std::exp(-t / 0.04)), 1.4);
    float raw = saw.next(hz) * 0.6f + sq.next(hz * 2.001) * 0.25f;
    float v = lp.run(raw).low * env.next() * 0.22f * n.velocity;
    out.add(n.start + i, v * p.l * 1.41f, v * p.r * 1.41f);
  }
}

// Two-operator FM with an inharmonic ratio and a decaying index: a glassy bell.
void bell(const NoteEvent& n, StereoBuffer& out, uint32_t) {
  const double hz = midi_to_hz(n.note);
  const int64_t frames = seconds_to_frames(4.6);
  PanGains p = pan_gains(n.pan);
  // Own phase accumulators instead of oscillator objects, because the carrier phase is bent by the
  // modulator each frame.
  double pc = clock_phase(hz, n), pm = clock_phase(hz * 3.5, n), pc2 = clock_phase(hz * 2.0, n);
  for (int64_t i = 0; i < frames; ++i) {
    double t = i * frame_s;
    // The modulation index starts at 2.7 for a bright strike and falls toward 0.3, leaving a purer
    // tone; the 3.5 ratio gives the inharmonic partials.
    double index = 2.4 * std::exp(-t / 0.35) + 0.3;
    double mod = std::sin(2.0 * pi * pm) * index;
    double v = std::sin(2.0 * pi * pc + mod) * std::exp(-t / 0.9) +
               0.25 * std::sin(2.0 * pi * pc2) * std::exp(-t / 1.2);
    v *= std::min(1.0, t / 0.002) * 0.16 * n.velocity;
    pc += hz * frame_s;
    pm += hz * 3.5 * frame_s;
    pc2 += hz * 2.0 * frame_s;
    // Wrapping each phase keeps the doubles small so precision holds over the 4.6 s tail.
    pc -= std::floor(pc);
    pm -= std::floor(pm);
    pc2 -= std::floor(pc2);
    out.add(n.start + i, static_cast<float>(v) * p.l * 1.41f, static_cast<float>(v) * p.r * 1.41f);
  }
}

void render_voice(Instrument instrument, const NoteEvent& note, StereoBuffer& out, uint32_t seed) {
  switch (instrument) {
    case Instrument::kick:
      kick(note, out, seed);
      break;
    case Instrument::snare:
      snare(note, out, seed);
      break;
    case Instrument::clap:
      clap(note, out, seed);
      break;
    case Instrument::closed_hat:
      hat(note, out, seed, 0.035);
      break;
    case Instrument::open_hat:
      hat(note, out, seed, 0.2);
      break;
    case Instrument::crash:
      crash(note, out, seed);
      break;
    case Instrument::riser:
      riser(note, out, seed);
      break;
    case Instrument::boom:
      boom(note, out, seed);
      break;
    case Instrument::bass:
      bass(note, out, seed);
      break;
    case Instrument::acid:
      acid(note, out, seed);
      break;
    case Instrument::pad:
      pad(note, out, seed);
      break;
    case Instrument::stab:
      stab(note, out, seed);
      break;
    case Instrument::lead:
      lead(note, out, seed);
      break;
    case Instrument::pluck:
      pluck(note, out, seed);
      break;
    case Instrument::bell:
      bell(note, out, seed);
      break;
  }
}

}  // namespace

int64_t note_frames(Instrument instrument, const NoteEvent& note) {
  double fixed_s = 0.0, tail_s = 0.0;  // percussion lasts a fixed time; pitched voices ring on
  switch (instrument) {
    case Instrument::kick:
      fixed_s = 1.1;
      break;
    case Instrument::snare:
      fixed_s = 0.6;
      break;
    case Instrument::clap:
      fixed_s = 0.55;
      break;
    case Instrument::closed_hat:
      fixed_s = 0.035 * 6.0;
      break;
    case Instrument::open_hat:
      fixed_s = 0.2 * 6.0;
      break;
    case Instrument::crash:
      fixed_s = 3.4;
      break;
    case Instrument::riser:
      break;
    case Instrument::boom:
      fixed_s = 3.4;
      break;
    case Instrument::bass:
      tail_s = 0.03 * 7.0;
      break;
    case Instrument::acid:
      tail_s = 0.02 * 7.0;
      break;
    case Instrument::pad:
      tail_s = 0.9 * 7.0;
      break;
    case Instrument::stab:
      tail_s = 0.09 * 7.0;
      break;
    case Instrument::lead:
      tail_s = 0.12 * 7.0;
      break;
    case Instrument::pluck:
      tail_s = 0.5;
      break;
    case Instrument::bell:
      fixed_s = 4.6;
      break;
  }
  // Frames from the note's start until it is silent: the longer of the fixed length and gate plus
  // tail, plus one. A pluck with a 1 s gate gives 44100 + 22050 + 1 = 66151 frames.
  return std::max(seconds_to_frames(fixed_s), note.length + seconds_to_frames(tail_s)) + 1;
}

void render_note(Instrument instrument, const NoteEvent& note, StereoBuffer& out, uint32_t seed) {
  render_voice(instrument, note, out, seed);
  // Whatever is left when the buffer ends fades out over 5 ms instead of stopping with a click.
  const int64_t end = std::min<int64_t>(static_cast<int64_t>(out.frames()),
                                        note.start + note_frames(instrument, note));
  const int64_t fade = seconds_to_frames(0.005);
  for (int64_t i = std::max<int64_t>(0, end - fade); i < end; ++i) {
    // Falls linearly from 1 at end - fade to 1/220 on the last frame.
    const float g = static_cast<float>(end - i) / static_cast<float>(fade);
    out.left[static_cast<size_t>(i)] *= g;
    out.right[static_cast<size_t>(i)] *= g;
  }
}
