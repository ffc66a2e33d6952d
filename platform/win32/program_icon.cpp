/*
 * Supplies the program's module handle and builds an icon from an embedded icon group: the group's
 * directory is read, and its first listed image becomes the icon.
 */
#include "assets/asset_lookup.h"
#include "assets/icon_image.h"
#include "platform/win32/win32_platform.h"

HINSTANCE program_instance() { return GetModuleHandleW(nullptr); }

HICON load_group_icon(int group_asset, int size) {
  const AssetBytes group = find_asset(group_asset, AssetKind::icon_group);
  const auto entries = read_icon_group(group.data, group.size);
  // An unreadable or empty group yields nullptr.
  if (!entries || entries->empty()) return nullptr;
  // The embedded icon image is in the system's own icon resource format.
  const AssetBytes image = find_asset(entries->front().image_id, AssetKind::icon_image);
  if (image.data == nullptr) return nullptr;
  return CreateIconFromResourceEx(const_cast<PBYTE>(image.data), image.size, TRUE, 0x00030000, size,
                                  size, LR_DEFAULTCOLOR);
}
