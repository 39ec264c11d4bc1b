/*
 * Derives the output names of a run from the input name by cutting and joining strings, without
 * touching the disk.
 */
#include "strakon/analysis/filenames.h"

namespace strakon {

std::string BaseName(const std::string& name)
{
  const std::size_t dot = name.find_last_of('.');
  const std::size_t separator = name.find_last_of("/\\");
  // A dot before the last separator belongs to a directory: "run.1/beam" stays whole, while
  // "run.1/beam.dat" gives "run.1/beam".
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
    return name;
  return name.substr(0, dot);
}

std::string MessageFileName(const std::string& input, const char* extension)
{
  return BaseName(input.substr(0, 1015)) + extension;
}

std::string DetailedResultsName(const std::string& results)
{
  const std::string from = ".moravel.res";
  const std::size_t at = results.rfind(from);
  if (at == std::string::npos)
    return results;
  return results.substr(0, at) + ".detailed.xml" + results.substr(at + from.size());
}

}  // namespace strakon
