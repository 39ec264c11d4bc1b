#pragma once

#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace fluvane {

// Stack of open input files: the data file at the bottom, one more entry per
// include being read. The stream on top is the one being read; it delivers
// CR-LF line ends as LF.
class FileStack {
 public:
  FileStack();
  ~FileStack();
  FileStack(const FileStack&) = delete;
  FileStack& operator=(const FileStack&) = delete;

  // Opens the file and puts it on top; "/" and "\" both separate
  // directories. Fatal when the file is missing or cannot be opened.
  void Push(const std::string& name);
  // Closes the top file and returns to the one below; fatal when the top
  // file is the last.
  void Pop();
  // Closes every file.
  void Clear();

  int Depth() const { return static_cast<int>(entries_.size()); }
  // The top file's stream and name; a file must be open.
  std::istream& Stream();
  const std::string& Name() const;

 private:
  struct Entry;
  std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace fluvane
