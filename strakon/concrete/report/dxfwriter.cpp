/*
 * Streams a DXF drawing to a C file as group-code and value lines. WriteHeader must come first
 * because it leaves the ENTITIES section open; entity calls then append to that section, and
 * WriteObjects ends it before Close adds the end-of-file mark. Lines, circles, arcs and texts
 * share one handle counter through BeginEntity. The writing methods use the stream without a null
 * test, so callers check IsOpen first.
 */
#include "strakon/concrete/report/dxfwriter.h"

#include "strakon/concrete/report/dxftexts.h"

namespace strakon {

namespace {

constexpr double DegreesPerRadian = 57.29577951308232;

void WriteSection(std::FILE* f, const char* name)
{
  std::fprintf(f, "  0\nSECTION\n  2\n%s\n", name);
}

void EndSection(std::FILE* f)
{
  std::fputs("  0\nENDSEC\n", f);
}

const char* LayerName(int layer)
{
  if (layer == -1)
    return "discontinua";
  return layer == 1 ? "grosor1" : "grosor2";
}

}  // namespace

DxfWriter::DxfWriter(std::FILE* file) : file_(file) {}

DxfWriter::~DxfWriter()
{
  Close();
}

void DxfWriter::WriteHeader()
{
  WriteSection(file_, "HEADER");
  std::fputs(DxfFirstHeaderText, file_);
  // The extents are fixed at -2 to 2 on each axis, since no entity has been seen yet when the
  // header goes out.
  std::fprintf(file_, "$EXTMIN\n 10\n%lf\n 20\n%lf\n 30\n%lf\n  9\n$EXTMAX\n 10\n%lf\n 20\n%lf\n 30\n%lf\n", -2.0, -2.0,
               -2.0, 2.0, 2.0, 2.0);
  std::fputs(DxfSecondHeaderText, file_);
  EndSection(file_);
  WriteSection(file_, "CLASSES");
  EndSection(file_);
  WriteSection(file_, "TABLES");
  std::fputs(DxfTablesText, file_);
  EndSection(file_);
  WriteSection(file_, "BLOCKS");
  std::fputs(DxfBlocksText, file_);
  EndSection(file_);
  WriteSection(file_, "ENTITIES");
}

void DxfWriter::BeginEntity(const char* kind)
{
  // Incremented before use: the counter starts at 499, so the first entity gets handle 500.
  ++handle_;
  std::fprintf(file_, "%s\n", kind);
  std::fprintf(file_, "  5\n%d\n", handle_);
  std::fprintf(file_, "%s\n", "100\nAcDbEntity");
}

void DxfWriter::WriteLayer(int layer)
{
  std::fprintf(file_, "  8\n%s\n", LayerName(layer));
}

void DxfWriter::WritePoint(int index, double x, double y)
{
  // The index is the second digit of the group code: 0 gives codes 10, 20 and 30, 1 gives 11, 21
  // and 31. z is 0.
  std::fprintf(file_, "  1%1d\n%lf\n  2%1d\n%lf\n  3%1d\n%lf\n", index, x, index, y, index, 0.0);
}

void DxfWriter::WriteLine(double x1, double y1, double x2, double y2, int layer)
{
  BeginEntity("  0\nLINE");
  WriteLayer(layer);
  std::fprintf(file_, "%s\n", "100\nAcDbLine");
  WritePoint(0, x1, y1);
  WritePoint(1, x2, y2);
}

void DxfWriter::WriteCircle(double cx, double cy, double r, int layer)
{
  WriteRound("  0\nCIRCLE", cx, cy, r, layer);
}

void DxfWriter::WriteRound(const char* kind, double cx, double cy, double r, int layer)
{
  BeginEntity(kind);
  WriteLayer(layer);
  std::fprintf(file_, "%s\n", "100\nAcDbCircle");
  WritePoint(0, cx, cy);
  std::fprintf(file_, " 40\n%lf\n", r);
}

void DxfWriter::WriteArc(double cx, double cy, double r, double a0, double a1, int layer)
{
  WriteRound("  0\nARC", cx, cy, r, layer);
  // An ARC is the circle record followed by its own subclass. DXF takes the angles in degrees, so
  // pi / 2 is written as 90.
  std::fprintf(file_, "%s\n", "100\nAcDbArc");
  std::fprintf(file_, " 50\n%lf\n", a0 * DegreesPerRadian);
  std::fprintf(file_, " 51\n%lf\n", a1 * DegreesPerRadian);
}

void DxfWriter::WriteMText(const std::string& text, double x, double y, double height, int attachment, int direction)
{
  BeginEntity("  0\nMTEXT");
  std::fprintf(file_, "%s\n", "100\nAcDbMText");
  WritePoint(0, x, y);
  std::fprintf(file_, " 40\n%lf\n", height);
  std::fprintf(file_, " 71\n%d\n", attachment);
  std::fprintf(file_, " 72\n%d\n", direction);
  std::fprintf(file_, "  1\n{\\fTimes New Roman|b0|i0|c0|p18;%s}\n", text.c_str());
}

void DxfWriter::WriteObjects()
{
  EndSection(file_);
  WriteSection(file_, "OBJECTS");
  std::fputs(DxfObjectsText, file_);
  EndSection(file_);
}

bool DxfWriter::Close()
{
  if (!file_)
    return true;
  std::fputs("  0\nEOF\n", file_);
  const bool written = std::fflush(file_) == 0 && !std::ferror(file_);
  // Closed even when the flush failed, so the stream is released; the null pointer then makes a
  // later call, such as the destructor's, do nothing.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  return written && closed;
}

}  // namespace strakon
