#include "assets/asset_lookup.h"
#include "platform/win32/win32_platform.h"

HINSTANCE program_instance() { return GetModuleHandleW(nullptr); }

HICON load_program_icon(int size) {
  // The embedded icon image is in the system's own icon resource format.
  const AssetBytes image = find_asset(asset_icon_image, AssetKind::icon_image);
  if (image.data == nullptr) return nullptr;
  return CreateIconFromResourceEx(const_cast<PBYTE>(image.data), image.size, TRUE, 0x00030000,
                                  size, size, LR_DEFAULTCOLOR);
}
