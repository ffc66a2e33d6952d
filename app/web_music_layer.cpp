// The page's music layer: the browser's Web Audio plays the embedded track
// (platform/web/web_audio_music.h) where the programs use our sound library.
#include "app/music.h"
#include "app/no_sound_music.h"
#include "platform/web/web_audio_music.h"

const MusicInterface& music_layer() { return with_no_sound(web_audio_music()); }
