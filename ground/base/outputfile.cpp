#include "ground/base/outputfile.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>

namespace fluvane {

std::string TemporaryName(const std::string& name)
{
  struct stat st;
  if (stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return name;
  return name + ".tmp";
}

bool CommitFile(const std::string& name, const std::function<void(std::ostream&)>& write)
{
  const std::string temporary = TemporaryName(name);
  std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
  if (file)
    write(file);
  file.flush();
  const bool written = file.good();
  file.close();
  const bool committed =
      written && !file.fail() && (temporary == name || std::rename(temporary.c_str(), name.c_str()) == 0);
  if (!committed && temporary != name)
    std::remove(temporary.c_str());
  return committed;
}

void RemoveStaleTemporary(const std::string& name)
{
  const std::string temporary = name + ".tmp";
  struct stat st;
  if (lstat(temporary.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    std::remove(temporary.c_str());
}

}  // namespace fluvane
