/*
 * Lists the picture asset ids and returns the drawings in the same order, so entry i belongs to
 * picture_ids[i]. Both credits pages are drawn in one call and moved into the last two slots.
 */
#include <utility>

#include "assets/asset_lookup.h"
#include "tools/pictures/pictures.h"

// The drawings below come out in this order.

const int picture_ids[6] = {
    asset_flower, asset_star_burst,  asset_chrome,
    asset_veins,  asset_credits_top, asset_credits_bottom,
};

std::vector<RgbBytes> draw_all_pictures() {
  CreditsPages credits = draw_credits_pages();
  std::vector<RgbBytes> all;
  all.push_back(draw_flower());
  all.push_back(draw_star_burst());
  all.push_back(draw_chrome());
  all.push_back(draw_veins());
  all.push_back(std::move(credits.top));
  all.push_back(std::move(credits.bottom));
  return all;
}
