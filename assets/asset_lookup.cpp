/*
 * Finds rows of the embedded asset table by id and kind, scanning in order up to the row whose
 * data is null. It builds a Picture view that is usable only when the row's byte count matches its
 * width and height as raw RGB. picture_problem turns an unusable Picture back into a line of text
 * giving the reason.
 */
#include "assets/asset_lookup.h"

#include <cstdio>

extern "C" const EmbeddedAsset morvane_asset_table[];

namespace {

const EmbeddedAsset* find_row(const EmbeddedAsset* table, int id, AssetKind kind) {
  for (const EmbeddedAsset* a = table; a->data != nullptr; ++a) {
    // The first row matching both id and kind wins.
    if (a->id == static_cast<uint32_t>(id) && a->kind == static_cast<uint32_t>(kind)) return a;
  }
  return nullptr;
}

// A 640 x 480 picture needs 640 × 480 × 3 = 921600 bytes.
uint64_t rgb_bytes(uint64_t width, uint64_t height) { return width * height * 3; }

}  // namespace

AssetBytes find_asset(int id, AssetKind kind) {
  const EmbeddedAsset* a = find_row(morvane_asset_table, id, kind);
  if (a == nullptr) return {nullptr, 0};
  return {a->data, static_cast<uint32_t>(a->size)};
}

Picture find_picture_in(const EmbeddedAsset* table, int id) {
  const EmbeddedAsset* a = find_row(table, id, AssetKind::data);
  // Not found gives all zeros, which picture_problem reports as not embedded.
  if (a == nullptr) return {nullptr, 0, 0, 0};
  Picture p{a->data, static_cast<int>(a->width), static_cast<int>(a->height),
            static_cast<uint32_t>(a->size)};
  // Width, height and size are kept even when rgb is cleared, so picture_problem can report them.
  if (a->width == 0 || a->height == 0 || a->size != rgb_bytes(a->width, a->height)) p.rgb = nullptr;
  return p;
}

Picture find_picture(int id) { return find_picture_in(morvane_asset_table, id); }

void picture_problem(int id, const Picture& picture, char* out, size_t out_size) {
  if (out_size == 0) return;
  out[0] = '\0';
  if (picture.rgb != nullptr) return;
  // This is the not-found result, but a found row with size 0 and width 0 reads the same way.
  if (picture.size == 0 && picture.width == 0) {
    std::snprintf(out, out_size, "picture %d is not embedded", id);
  } else if (picture.width == 0 || picture.height == 0) {
    std::snprintf(out, out_size, "asset %d is no picture: the asset table gives it no size", id);
  } else {
    std::snprintf(out, out_size,
                  "picture %d holds %u bytes, but %d x %d raw RGB needs %llu: not used", id,
                  static_cast<unsigned>(picture.size), picture.width, picture.height,
                  static_cast<unsigned long long>(rgb_bytes(picture.width, picture.height)));
  }
}
