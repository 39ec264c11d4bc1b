#pragma once

#include <cstdio>
#include <string>

namespace strakon {

// ASCII DXF drawing (AutoCAD Release 14) of lines, circles, arcs and texts in
// world metres. Layer codes: -1 "discontinua", 1 "grosor1", any other
// "grosor2".
class DxfWriter {
 public:
  // Writes the stream and closes it; IsOpen tells whether there was one.
  explicit DxfWriter(std::FILE* file);
  ~DxfWriter();
  DxfWriter(const DxfWriter&) = delete;
  DxfWriter& operator=(const DxfWriter&) = delete;

  bool IsOpen() const { return file_ != nullptr; }

  // Every section up to the entities, which stay open.
  void WriteHeader();
  void WriteLine(double x1, double y1, double x2, double y2, int layer);
  void WriteCircle(double cx, double cy, double r, int layer);
  // Angles in radians, counter-clockwise from the x axis.
  void WriteArc(double cx, double cy, double r, double a0, double a1, int layer);
  // On layer "0"; attachment 1 to 9 (top left to bottom right).
  void WriteMText(const std::string& text, double x, double y, double height, int attachment, int direction);
  // Ends the entities and writes the objects section.
  void WriteObjects();
  // Writes the end of file and closes; false when a write or the close
  // failed, true (doing nothing) without a file.
  bool Close();

 private:
  void BeginEntity(const char* kind);
  void WriteLayer(int layer);
  void WritePoint(int index, double x, double y);
  // CIRCLE and the circle part of an ARC.
  void WriteRound(const char* kind, double cx, double cy, double r, int layer);

  std::FILE* file_ = nullptr;
  int handle_ = 499;
};

}  // namespace strakon
