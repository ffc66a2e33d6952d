#include <utility>

#include "tools/pictures/pictures.h"

// The drawings below come out in this order.

const PictureEntry picture_entries[6] = {
    {131, 128, 128}, {139, 128, 128},  {141, 128, 128},
    {151, 256, 256}, {154, 256, 1024}, {158, 256, 1024},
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
