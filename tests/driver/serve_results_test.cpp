// The end message of a served session stays one well-formed JSON object whatever the child
// wrote to its standard output.
#include "driver/serve_results.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ServeResults, ResultsTravelAsOneJsonString) {
  const std::string json = "{\"ended\":\"F10\",\"a\":\"\\\"x\\\"\"}";
  // The results go in as text, not as a nested object, so their own escapes are escaped again: the
  // two characters \" become \\\" in the message.
  EXPECT_EQ(driver::ResultsMessage("s1", &json, 0),
            "{\"session\":\"s1\",\"results\":\"{\\\"ended\\\":\\\"F10\\\",\\\"a\\\":"
            "\\\"\\\\\\\"x\\\\\\\"\\\"}\",\"status\":0}");
  // A null pointer yields a bare JSON null, without quotes; the status is still given.
  EXPECT_EQ(driver::ResultsMessage("s2", nullptr, 137),
            "{\"session\":\"s2\",\"results\":null,\"status\":137}");
}

TEST(ServeResults, StrayOutputCannotBreakTheMessage) {
  struct Case {
    const char* what;
    std::string text, json;
  };
  // Each byte that is not part of valid UTF-8 becomes its own U+FFFD: the seven around "(" give
  // seven. The NUL case passes its length, 4, since a plain literal would end after "a".
  const Case cases[] = {
      {"a stray line before the results", "Disk full}\r\n{\"ended\":1}",
       "\"Disk full}\\u000d\\u000a{\\\"ended\\\":1}\""},
      {"an unfinished object, a backslash", "{\"a\":\"\\", "\"{\\\"a\\\":\\\"\\\\\""},
      {"UTF-8 kept", "\xE2\x95\x94 \xC3\xA9", "\"\xE2\x95\x94 \xC3\xA9\""},
      {"bytes that are not UTF-8", std::string("\xFF\xC3(\xE2\x95\xED\xA0\x80", 8),
       "\"\xEF\xBF\xBD\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF"
       "\xBD\""},
      {"NUL and DEL", std::string("a\0b\x7F", 4), "\"a\\u0000b\\u007f\""},
  };
  for (const Case& c : cases) {
    std::string out;
    driver::AppendJsonText(c.text, out);
    EXPECT_EQ(out, c.json) << c.what;
  }
}

}  // namespace
