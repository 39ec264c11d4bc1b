#include "ground/base/xmltext.h"

#include <gtest/gtest.h>

#include <string>

namespace fluvane {
namespace {

TEST(XmlText, EscapesTheFiveSpecialCharactersOnly)
{
  const struct {
    std::string text, escaped;
  } cases[] = {
      {"", ""},
      {"plain N m 1.5e3", "plain N m 1.5e3"},
      {"a&b<c>\"d'", "a&amp;b&lt;c&gt;&quot;d&apos;"},
      {"&amp;", "&amp;amp;"},  // an entity already there is text like any other
      {"<<>>", "&lt;&lt;&gt;&gt;"},
      {"N\xc2\xb7m \xb7", "N\xc2\xb7m \xb7"},  // bytes above 0x7f pass unchanged
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeXml(c.text), c.escaped) << c.text;
    EXPECT_EQ(UnescapeXml(c.escaped), c.text) << c.escaped;
  }
  EXPECT_EQ(UnescapeXml("a & b &copy; &amp"), "a & b &copy; &amp");  // not one of the five
}

}  // namespace
}  // namespace fluvane
