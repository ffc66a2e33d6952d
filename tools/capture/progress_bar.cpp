/*
 * Prints the capture's progress line. The constructor records the start time and whether `out` is
 * a terminal. update() decides when a redraw is due, and finish() writes the closing line with the
 * total time. On a terminal each line starts with a carriage return and overwrites the previous
 * one; elsewhere each line ends with a newline.
 */
#include "tools/capture/progress_bar.h"

#include <unistd.h>

#include <cmath>

void format_duration(double seconds, char* text, int size) {
  // Negative times print as 0:00; rounding to whole seconds turns 59.6 into 1:00.
  const long s = std::lround(seconds < 0 ? 0 : seconds);
  if (s >= 3600) {
    std::snprintf(text, static_cast<size_t>(size), "%ld:%02ld:%02ld", s / 3600, s / 60 % 60,
                  s % 60);
  } else {
    std::snprintf(text, static_cast<size_t>(size), "%ld:%02ld", s / 60, s % 60);
  }
}

ProgressBar::ProgressBar(uint64_t total, uint64_t catch_up, bool quiet, std::FILE* out)
    : total_(total == 0 ? 1 : total),
      catch_up_(catch_up),
      quiet_(quiet),
      terminal_(isatty(fileno(out)) != 0),
      out_(out),
      start_(std::chrono::steady_clock::now()),
      last_draw_(start_) {}

void ProgressBar::update(uint64_t done) {
  if (quiet_) return;
  const auto now = std::chrono::steady_clock::now();
  if (terminal_) {
    // On a terminal, the line is redrawn at most five times a second.
    if (now - last_draw_ < std::chrono::milliseconds(200)) return;
    last_draw_ = now;
    draw(done, false);
  } else {
    // With total 1000, done 250 gives tenth 2, which is drawn only the first time it appears.
    const int tenth = static_cast<int>(done * 10 / total_);
    // The last tenth is finish()'s line.
    if (tenth == last_tenth_ || done >= total_) return;
    last_tenth_ = tenth;
    draw(done, false);
  }
}

void ProgressBar::finish() {
  if (quiet_) return;
  draw(total_, true);
}

void ProgressBar::draw(uint64_t done, bool final_line) {
  constexpr int width = 30;
  const int filled = static_cast<int>(done * width / total_);
  char bar[width + 1];
  for (int i = 0; i < width; ++i) bar[i] = i < filled ? '#' : '.';
  bar[width] = '\0';
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
  char time_text[32];
  if (final_line) {
    format_duration(seconds, time_text, sizeof time_text);
  } else if (done == 0 || rate <= 0) {
    std::snprintf(time_text, sizeof time_text, "?");
  } else {
    // Time left assumes the average rate so far: 600 frames left at 30 fps gives 0:20.
    format_duration(static_cast<double>(total_ - done) / rate, time_text, sizeof time_text);
  }
  // Frames drawn only to catch up with the show are counted but named apart.
  const bool catching_up = done < catch_up_;
  std::fprintf(out_, "%s[%s] %llu/%llu frames%s  %.1f fps  %s %s%s", terminal_ ? "\r" : "", bar,
               static_cast<unsigned long long>(done), static_cast<unsigned long long>(total_),
               catching_up ? " (catching up)" : "", rate, time_text, final_line ? "in all" : "left",
               terminal_ && !final_line ? "   " : "\n");
  std::fflush(out_);
}
