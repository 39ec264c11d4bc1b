#include "platform/msgbox/msgbox.h"

#include <cstdio>

namespace platform {

int ShowMessageBox(std::string_view title, std::string_view text)
{
  // Written as raw bytes: the text is never used as a format.
  std::fwrite(title.data(), 1, title.size(), stderr);
  std::fputc('\n', stderr);
  std::fwrite(text.data(), 1, text.size(), stderr);
  if (text.empty() || text.back() != '\n')
    std::fputc('\n', stderr);
  std::fflush(stderr);
  return MessageBoxOk;
}

}  // namespace platform
