/*
 * Holds what the writers share: opening by name, the text wording of section lines, and the
 * bookkeeping of failures. Check notes a failed write while the file is open, and RecordClose
 * folds it into static fields that outlive the writer.
 */
#include "postfile/postfile.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>

namespace postfile {

int32_t PostFile::close_status_ = 0;
int PostFile::close_error_ = 0;

int PostFile::Open(const char* name)
{
  constexpr mode_t kNewFileMode = 0666;
  // A null name becomes descriptor -1, which the writers answer with 1.
  return OpenDescriptor(name ? open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kNewFileMode) : -1);
}

int PostFile::BeginCoordinates()
{
  return WriteString("Coordinates");
}

int PostFile::BeginElements()
{
  return WriteString("Elements");
}

int PostFile::BeginValues()
{
  return WriteString("Values");
}

int PostFile::EndValues()
{
  return WriteString("End Values");
}

int PostFile::Write2D(double x, double y)
{
  char line[64];
  std::snprintf(line, sizeof line, "%g %g", x, y);
  return WriteString(line);
}

int PostFile::Write3D(double x, double y, double z)
{
  char line[96];
  std::snprintf(line, sizeof line, "%g %g %g", x, y, z);
  return WriteString(line);
}

int PostFile::WriteHeader()
{
  return WriteString("Vistrel Post Results File 1.0");
}

int PostFile::MatchNodeCount(int count) const
{
  if (count == nodes_per_element_)
    return 0;
  if (count == nodes_per_element_ + 1)
    return 1;
  return 2;
}

int PostFile::RecordClose(int library_result)
{
  close_status_ = (library_result != 0 || write_failed_) ? 1 : 0;
  // The first failed write's errno wins over the close's own, and EIO replaces 0.
  close_error_ = close_status_ == 0 ? 0 : write_error_ != 0 ? write_error_ : errno != 0 ? errno : EIO;
  write_failed_ = false;
  write_error_ = 0;
  return close_status_;
}

int PostFile::Check(int status)
{
  // Later failures leave the first errno alone, so passing one failure through Check twice is
  // harmless.
  if (status != 0 && !write_failed_)
    write_error_ = errno != 0 ? errno : EIO;
  if (status != 0)
    write_failed_ = true;
  return status;
}

}  // namespace postfile
