#pragma once

#include <string_view>

namespace platform {

// Result of a message box that was acknowledged with its OK button.
constexpr int MessageBoxOk = 1;

// Stand-in for a modal message box: writes the title and the text to standard
// error and returns at once, so a batch run never waits for a user.
int ShowMessageBox(std::string_view title, std::string_view text);

}  // namespace platform
