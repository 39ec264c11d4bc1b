#pragma once

#include <string>

namespace fluvane {

enum class CaseLockState { Taken, Held, Unavailable };

// Takes the exclusive lock of one case for the rest of the process (a
// process may take several, each under its own name): an
// advisory lock (flock(2)) on the file of the given name, beside the case's
// data. The kernel releases it when the process ends however it ends, so a
// lock file that a killed run left behind is taken again at once. The file
// is opened for reading and writing where the user may (an NFS client
// emulates flock with byte-range locks, whose exclusive kind needs a
// writable descriptor), else for reading only: a lock that another user
// made in a shared folder is taken all the same. A file this user makes is
// readable by everyone (0644 whatever the umask), so that every user who
// may write in the folder can take it after a killed run. Held when another
// process holds it; Unavailable, with errno set, when it cannot be taken (a
// directory that cannot be written, a folder or anything but a regular file
// at the name, a link planted there, which is never followed, a file the
// user may not read). A normal or fatal exit removes the file.
CaseLockState LockCase(const std::string& lockName);

// Why the lock of that name was Unavailable, with the errno LockCase left:
// "a link, never followed", "not a regular file" or the system's text of
// the error.
std::string UnavailableReason(const std::string& lockName, int error);

}  // namespace fluvane
