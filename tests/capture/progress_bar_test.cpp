/*
 * Tests ProgressBar's text output when it writes into a plain file rather than a terminal. In that
 * case it must add lines without carriage-return redraws, one for each tenth reached plus a final
 * summary line. With the third constructor argument true, it must write nothing. format_duration
 * is checked on its own: it prints m:ss or h:mm:ss, drops fractions and clamps negative values to
 * zero.
 */
#include "tools/capture/progress_bar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string contents(std::FILE* file) {
  // Buffered output is flushed and the stream rewound, so the same FILE* can be read back from its
  // start.
  std::fflush(file);
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}

int count_lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

TEST(ProgressBar, IntoAFileWritesATenthAtATimeAndAFinalLine) {
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  {
    ProgressBar bar(200, 50, false, log);
    for (uint64_t done = 1; done <= 200; ++done) bar.update(done);
    bar.finish();
  }
  const std::string text = contents(log);
  std::fclose(log);
  EXPECT_EQ(text.find('\r'), std::string::npos) << "no terminal redraws into a file";
  // Tenths 0..9 as they are reached, and the final line (not a second 10/10 line).
  EXPECT_EQ(count_lines(text), 11) << text;
  EXPECT_NE(text.find("1/200 frames (catching up)"), std::string::npos) << text;
  // Three of thirty marks is one tenth of the bar.
  EXPECT_NE(text.find("[###....."), std::string::npos) << text;
  EXPECT_NE(text.find("[##############################] 200/200 frames  "), std::string::npos)
      << text;
  EXPECT_NE(text.find("in all\n"), std::string::npos) << text;
  EXPECT_NE(text.find("left\n"), std::string::npos) << text;
}

TEST(ProgressBar, QuietWritesNothing) {
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  ProgressBar bar(10, 0, true, log);
  for (uint64_t done = 1; done <= 10; ++done) bar.update(done);
  bar.finish();
  EXPECT_EQ(contents(log), "");
  std::fclose(log);
}

TEST(ProgressBar, DurationsReadAsMinutesOrHours) {
  char text[32];
  format_duration(0, text, sizeof text);
  EXPECT_STREQ(text, "0:00");
  format_duration(65.4, text, sizeof text);
  // 65.4 s is one minute and 5 s; the 0.4 is dropped.
  EXPECT_STREQ(text, "1:05");
  format_duration(3600 + 61, text, sizeof text);
  // 3661 s is 1 hour, 1 minute, 1 s.
  EXPECT_STREQ(text, "1:01:01");
  format_duration(-3, text, sizeof text);
  // Negative durations print as zero.
  EXPECT_STREQ(text, "0:00");
}

}  // namespace
