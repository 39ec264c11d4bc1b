#pragma once

#include <string>
#include <string_view>

namespace fluvane {

// The text with XML's five special characters &, <, >, " and ' as their
// entities, fit for an attribute value or character data.
std::string EscapeXml(std::string_view text);

}  // namespace fluvane
