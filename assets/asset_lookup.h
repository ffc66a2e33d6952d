#pragma once
// The assets embedded in the program image, found by id and kind.
//
// The bytes are read-only, stay valid for the whole run and are never copied:
// callers keep the pointer. Every asset the show uses is always present; a
// lookup of an unknown id gives an empty view (data == nullptr, size == 0).
#include <cstdint>

enum class AssetKind : uint32_t {
  data = 0,        // raw RGB pictures and the music
  icon_group = 1,  // the icon directory (101)
  icon_image = 2,  // one icon image of a group (1)
  dialog = 3,      // the setup dialog template (102)
};

struct AssetBytes {
  const unsigned char* data;
  uint32_t size;
};

AssetBytes find_asset(int id, AssetKind kind = AssetKind::data);

// Asset ids.
constexpr int asset_icon_group = 101;
constexpr int asset_icon_image = 1;
constexpr int asset_setup_dialog = 102;
constexpr int asset_flower = 131;
constexpr int asset_music = 138;
constexpr int asset_star_burst = 139;
constexpr int asset_chrome = 141;
constexpr int asset_veins = 151;
constexpr int asset_credits_top = 154;
constexpr int asset_credits_bottom = 158;
