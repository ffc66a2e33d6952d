/*
 * Builds the whole track's event list section by section, in the order of the score. For each
 * section it writes the cut marks, then the drums, pads, bass and arpeggio bar by bar, then the
 * lead and the bells across the section. It throws if the score and the tempo map list different
 * numbers of sections.
 */
#include "sequencer.h"

#include <stdexcept>

#include "composition.h"
#include "tempo_map.h"

std::vector<ScoreEvent> sequence_track() {
  std::vector<ScoreEvent> events;
  const auto timing = sections();
  const auto parts = score();
  if (timing.size() != parts.size()) throw std::runtime_error("score and tempo map disagree");

  for (size_t si = 0; si < parts.size(); ++si) {
    const SectionScore& s = parts[si];
    SectionWriter w(events, s, static_cast<int>(si));
    sequence_cut_marks(w);
    for (int bar = 0; bar < w.bars; ++bar) {
      sequence_drums(w, bar);
      sequence_pads(w, bar);
      sequence_bass(w, bar);
      sequence_arpeggio(w, bar);
    }
    sequence_melody(w, s.lead, s.lead_from_bar, Instrument::lead, s.lead_octave_double);
    sequence_melody(w, s.bells, 0, Instrument::bell, false);
  }
  return events;
}
