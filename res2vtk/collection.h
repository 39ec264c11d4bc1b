#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "res2vtk/vtufile.h"

namespace res2vtk {

// The stem as a file name that a collection can name exactly: "%", control
// characters and bytes that are not UTF-8 as "%XX" (upper-case hex).
std::string DiskName(std::string_view stem);

// A ParaView collection <outdir>/<stem>.pvd written whole or not at all:
// its members go into a fresh directory <DiskName(stem)>.<g> beside it, the
// .pvd is renamed over the earlier one last, and only then are the members
// of earlier collections of the stem removed, with what killed conversions
// left. A collection never committed removes its members, so the earlier one
// stays as it was.
class CollectionWriter {
 public:
  CollectionWriter(const std::filesystem::path& outdir, const std::string& stem);
  CollectionWriter(const CollectionWriter&) = delete;
  CollectionWriter& operator=(const CollectionWriter&) = delete;
  ~CollectionWriter();

  // Writes the next member at the time, with the further field data.
  void Add(const Grid& grid, double time, const std::vector<FieldValue>& field);
  // Writes the .pvd, removes the earlier members; gives the .pvd's path.
  std::string Commit();

 private:
  void RemoveEarlierMembers(const std::vector<std::string>& named) const;

  std::filesystem::path outdir_;
  std::filesystem::path pvd_;
  std::string name_;       // DiskName of the stem
  std::string directory_;  // the fresh directory, relative to outdir_
  std::vector<CollectionEntry> entries_;
  bool committed_ = false;
};

}  // namespace res2vtk
