#pragma once
// PLACEHOLDER until the sound library lands.
struct SoundSong;
struct SoundStream;
