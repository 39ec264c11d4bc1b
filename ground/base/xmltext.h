#pragma once

#include <string>
#include <string_view>

namespace fluvane {

// The text with XML's five special characters &, <, >, " and ' as their
// entities, fit for an attribute value or character data.
std::string EscapeXml(std::string_view text);
// The five entities back to their characters, in one pass (EscapeXml's
// inverse); any other '&' stays as it is.
std::string UnescapeXml(std::string_view text);

}  // namespace fluvane
