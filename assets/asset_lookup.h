#pragma once
// The assets embedded in the program image, found by id and kind.
//
// The bytes are read-only, stay valid for the whole run and are never copied:
// callers keep the pointer. Every asset the show uses is always present; a
// lookup of an unknown id gives an empty view (data == nullptr, size == 0).
#include <cstddef>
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

// A raw RGB picture: width x height pixels of red, green, blue, rows one after
// the other with no padding, the first row first. Its size comes from the
// embedded table (assets/CMakeLists.txt says it, once).
struct Picture {
  const unsigned char* rgb;  // nullptr when the picture cannot be used
  int width;
  int height;
  uint32_t size;  // the asset's byte count, as embedded
};

// The picture with this id. rgb is nullptr when there is no such picture, or
// when its bytes are not exactly width x height x 3 (reading it as the table
// says would run past its end or leave bytes over); picture_problem says why.
Picture find_picture(int id);

// Why `picture` (asset `id`) cannot be used, as one line of text in `out`
// (at most out_size bytes, always terminated); empty when it can be used.
void picture_problem(int id, const Picture& picture, char* out, size_t out_size);

// One row of the embedded table, as the generated embedded_assets.S lays it
// out; the table ends with a row whose data is nullptr.
struct EmbeddedAsset {
  uint32_t id;
  uint32_t kind;
  uint32_t width;   // pixels, raw RGB pictures only (0 otherwise)
  uint32_t height;  // likewise
  const unsigned char* data;
  uint64_t size;
};

// find_picture over another table (tests hand it one they made).
Picture find_picture_in(const EmbeddedAsset* table, int id);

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
