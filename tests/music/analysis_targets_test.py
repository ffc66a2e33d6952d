#!/usr/bin/python3
"""The built soundtrack measured as a listener hears it (tools/music/analyse_track.py), held to
the figures it was mixed to, so a change to the composition cannot quietly undo them.

  analysis_targets_test.py ASSET [TIMELINE]   (the timeline's source is found when not given)
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "music"))
import analyse_track  # noqa: E402

ASSET = sys.argv[1]
TIMELINE = sys.argv[2] if len(sys.argv) > 2 else analyse_track.default_timeline()
SECTIONS = None


def sections():
    global SECTIONS
    if SECTIONS is None:
        SECTIONS = analyse_track.analyse(analyse_track.decode(ASSET, 0), analyse_track.read_cuts(TIMELINE))
        analyse_track.print_table(SECTIONS)
    return SECTIONS


def with_beat():
    """Sections with a kick: the full-band ones the balance and the groove figures are about."""
    return [s for s in sections() if s["kick_hz"] is not None]


class Groove(unittest.TestCase):
    def test_every_section_has_a_tempo_and_the_beat_sections_are_most_of_the_track(self):
        self.assertEqual(len(sections()), 13)
        self.assertTrue(all(s["bpm"] for s in sections()))
        self.assertGreaterEqual(len(with_beat()), 10)

    def test_tempo_steps_at_the_cuts_stay_within_two_percent(self):
        for s in sections()[1:]:
            with self.subTest(cut=s["start"]):
                self.assertLessEqual(abs(s["step_pct"]), 2.0)

    def test_cuts_fall_on_the_beat_grid(self):
        for s in with_beat():
            with self.subTest(cut=s["start"]):
                self.assertLessEqual(abs(s["cut_to_beat_ms"]), 30.0)


class Tuning(unittest.TestCase):
    def test_at_most_a_quarter_of_the_tonal_power_is_off_the_semitone_grid(self):
        for s in sections():
            if s["off_pitch"] is not None:
                with self.subTest(section=s["start"]):
                    self.assertLessEqual(s["off_pitch"], 0.25)

    def test_the_kick_is_tuned_to_the_key(self):
        # A1 in the A minor sections, B1 once the last stretch has lifted to B minor. Read from
        # the mix, where bass notes sit beside it, the kick's line moves by some cents (the
        # voice alone is held to 5 cents by the pitch test); a kick a semitone off is 100.
        for s in with_beat():
            with self.subTest(section=s["start"]):
                expected = 55.0 if s["start"] < 109.0 else 61.735
                self.assertLess(abs(1200 * analyse_track.np.log2(s["kick_hz"] / expected)), 25.0)

    def test_the_sub_band_no_longer_dominates(self):
        for s in with_beat():
            with self.subTest(section=s["start"]):
                self.assertLessEqual(s["sub_share"], 0.30)


class Balance(unittest.TestCase):
    def test_low_mid_and_high_octaves_follow_the_line(self):
        for s in with_beat():
            for band in ("63", "500", "4000"):
                with self.subTest(section=s["start"], band=band):
                    self.assertLessEqual(abs(s["octave_dev_db"][band]), 3.0)

    def test_spread_above_300_hz_and_mono_below_150_hz(self):
        for s in sections():
            with self.subTest(section=s["start"]):
                self.assertGreaterEqual(s["side_mid_hi_db"], -13.0)
                self.assertLessEqual(s["side_mid_hi_db"], -5.5)
        for s in with_beat():
            with self.subTest(section=s["start"]):
                self.assertLessEqual(s["side_mid_lo_db"], -20.0)


class Variation(unittest.TestCase):
    def test_no_scene_borrows_another_scenes_music(self):
        # A scene may bring its own music back; the closest section of another scene must
        # sound clearly different bar for bar.
        for s in sections():
            with self.subTest(section=s["start"]):
                self.assertGreaterEqual(s["closest_other_scene_db"], 4.0)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
