// Writes the program's icon (the embedded icon group 101, image 1) as a PNG for
// the desktop's icon theme, so the installed launcher shows the same picture
// as the setup dialog's title bar.
//
//   morvane-desktop-icon OUT.png
#include <cstdio>

#include "assets/asset_lookup.h"
#include "assets/icon_image.h"
#include "platform/offscreen/png_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: morvane-desktop-icon OUT.png\n");
    return 2;
  }
  const AssetBytes image = find_asset(asset_icon_image, AssetKind::icon_image);
  const auto icon = decode_icon_image(image.data, image.size);
  if (!icon) {
    std::fprintf(stderr, "morvane-desktop-icon: the embedded icon does not decode\n");
    return 1;
  }
  if (!write_png(argv[1], icon->rgba.data(), icon->width, icon->height, 4, false)) {
    std::fprintf(stderr, "morvane-desktop-icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
