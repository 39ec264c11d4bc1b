#pragma once

#include <string>
#include <vector>

namespace strakon {

// One output of a set put in place together: its final name, the temporary
// name of its new file, and the temporary name its earlier file is set
// aside under (empty where the earlier set had none).
struct CommitMove {
  std::string name;
  std::string temporary;
  std::string aside;
  bool renamed = false;  // the new file stands at the final name
};

// The commit record of a set: a small file beside the set, its version
// line first, naming its moves (paths relative to the record's folder), and
// whether the commit goes forward or is being undone. Written whole and
// synced before anything of the set is moved; false, with errno set, when
// it could not be (EXDEV for a name outside the record's folder, which no
// record may hold).
bool WriteCommitRecord(const std::string& record, bool undo, const std::vector<CommitMove>& moves);
// Removes the record once its moves are done or undone.
void RemoveCommitRecord(const std::string& record);

// The earlier file at the move's name set aside: linked under its aside name,
// or renamed there where the file system makes no hard links. False when
// neither could be done.
bool SetAside(const CommitMove& move);
// Puts the earlier files back: each one set aside returns to its name, a new
// file renamed where the earlier set had none is removed, and every new
// temporary file left is removed. Each step may be repeated. False when an
// earlier file could not return to its name (it stays aside).
bool UndoMoves(const std::vector<CommitMove>& moves);
// Removes the earlier files set aside, once the new files are in place.
void RemoveAsides(const std::vector<CommitMove>& moves);

// Finishes the commit that a killed run left recorded at record: its new
// files still under temporary names are renamed into place and the earlier
// files set aside removed, or, for a record being undone or a rename that
// fails, the earlier files put back; the record is removed then. Empty when
// there was no record or its commit is finished; else why the record stands
// and nothing it names may be touched: it is not this user's regular file,
// cannot be read, is of another version, names anything but outputs in its
// folder and their temporaries, or its commit could not be finished or
// undone.
std::string FinishRecordedCommit(const std::string& record);

}  // namespace strakon
