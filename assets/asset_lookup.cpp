#include "assets/asset_lookup.h"

namespace {

// Laid out by the generated embedded_assets.S; the table ends with a zero row.
struct EmbeddedAsset {
  uint32_t id;
  uint32_t kind;
  const unsigned char* data;
  uint64_t size;
};

}  // namespace

extern "C" const EmbeddedAsset morvane_asset_table[];

AssetBytes find_asset(int id, AssetKind kind) {
  for (const EmbeddedAsset* a = morvane_asset_table; a->data != nullptr; ++a) {
    if (a->id == static_cast<uint32_t>(id) && a->kind == static_cast<uint32_t>(kind)) {
      return {a->data, static_cast<uint32_t>(a->size)};
    }
  }
  return {nullptr, 0};
}
