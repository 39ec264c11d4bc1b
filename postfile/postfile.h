#pragma once

#include <cstdint>

namespace postfile {

// Writer of one Vistrel mesh or result file. The interface functions create
// one writer per open file and destroy it to close the file. Every operation
// answers a status: 0 success, 1 failure.
class PostFile {
 public:
  PostFile() = default;
  PostFile(const PostFile&) = delete;
  PostFile& operator=(const PostFile&) = delete;
  virtual ~PostFile() = default;

  // Opens (creates or empties) the file of that name; OpenDescriptor writes
  // an open descriptor instead, at its place and in its mode, and closes it
  // with the file (also when it fails).
  int Open(const char* name);
  virtual int OpenDescriptor(int fd) = 0;
  virtual int Close() = 0;
  virtual int Flush() = 0;
  virtual int IsBinary() const = 0;
  virtual int WriteString(const char* text) = 0;
  virtual int BeginCoordinates();
  virtual int BeginElements();
  virtual int BeginValues();
  virtual int EndValues();
  virtual int WriteValues(int32_t entity, int count, const double* values) = 0;
  virtual int Write2D(double x, double y);
  virtual int Write3D(double x, double y, double z);
  virtual int WriteElement(int32_t number, int count, const int32_t* numbers) = 0;
  virtual int WriteHeader();

  // 0: count equals the nodes per element, 1: one more (a material follows), 2: other.
  int MatchNodeCount(int count) const;

  int32_t GiveLastEntity() const { return last_entity_; }
  void ResetLastEntity() { last_entity_ = -1; }
  int32_t GiveNodesPerElement() const { return nodes_per_element_; }
  void SetNodesPerElement(int32_t nnode) { nodes_per_element_ = nnode; }

  // Status recorded by the last close of any writer.
  static int32_t GiveCloseStatus() { return close_status_; }
  static void ResetCloseStatus() { close_status_ = 0; }
  // Why the last close of any writer failed (an errno, ENOSPC on a full
  // disk: its first failed write, else the close's own), 0 when it did not.
  static int GiveCloseError() { return close_error_; }
  // Why the first failed write or flush of this file failed, 0 while none has.
  int GiveWriteError() const { return write_error_; }

 protected:
  // Records the outcome of a close; a write or flush that failed while the
  // file was open makes the close fail too, so no lost data goes unreported.
  int RecordClose(int library_result);
  // Marks the open file as damaged when status is non-zero; answers status.
  int Check(int status);

  int32_t last_entity_ = -1;
  int32_t nodes_per_element_ = 0;
  bool write_failed_ = false;
  int write_error_ = 0;

 private:
  static int32_t close_status_;
  static int close_error_;
};

}  // namespace postfile
