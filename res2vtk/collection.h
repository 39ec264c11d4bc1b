#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "res2vtk/vtufile.h"

namespace res2vtk {

// The stem as a file name that a collection can name exactly: "%", control
// characters and bytes that are not UTF-8 as "%XX" (upper-case hex).
std::string DiskName(std::string_view stem);

// A ParaView collection <outdir>/<stem>.pvd written whole or not at all:
// its members go into a fresh directory <DiskName(stem)>.<g> beside it,
// marked by an empty file ".res2vtk-unfinished" until the .pvd naming them
// is renamed over the earlier one, last. Only then does it remove, never
// through a link, the files the earlier .pvd named in the form this writer
// gives its members ("<name>.<g>/<name>.<k>.vtu", <name> the DiskName of the
// stem) and their directories when that leaves them empty, and the
// directories that conversions killed before their .pvd left: those still
// marked and holding nothing but members and their temporaries (the caller
// holds the output directory's lock, so no conversion writes into them). A
// collection never committed removes the members it wrote and its directory,
// so the earlier one stays as it was. Nothing else is ever removed. The new
// members and their directory take the permission bits of the earlier ones
// (a new collection's, 0777 and 0666 less the umask): the directory is
// written private (0700) and takes the earlier bits just before its .pvd is
// renamed into place, kept writable by its owner until its mark is removed
// after the rename where those bits deny it (a read-only earlier one, 0555,
// an archived result, is replaced too); earlier bits that cannot be read
// are told, the directory left private. An earlier members' directory of
// the user's that is read-only is opened to the user while its members are
// removed.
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
  void FindEarlierMember();
  std::optional<mode_t> EarlierDirectoryMode() const;
  void SyncMembers() const;
  void RemoveEarlierMembers(const std::vector<std::string>& named) const;
  void RemoveUnfinished() const;

  std::filesystem::path outdir_;
  std::filesystem::path pvd_;
  std::string name_;       // DiskName of the stem
  std::string directory_;  // the fresh directory, relative to outdir_
  std::vector<CollectionEntry> entries_;
  // A member of the earlier collection, whose mode and whose directory's the
  // new ones take; empty when there is none.
  std::filesystem::path earlierMember_;
  bool committed_ = false;
};

}  // namespace res2vtk
