/*
 * Offers the writers as plain functions working on two global slots, one mesh file and one result
 * file. Opening fills a slot, and closing destroys its writer, whose destructor closes the file
 * and leaves the status to be collected. Mesh calls go to current_file, which PostBeginMesh
 * chooses, while Gauss point, range table and result calls go to the result file. Header lines are
 * formatted here and passed to WriteString, and value rows pass through WriteRow. The globals have
 * no locking, so calls must come from one thread at a time.
 */
#include "postfile/postinterface.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <new>
#include <string>

#include "postfile/postfileascii.h"
#include "postfile/postfileasciiz.h"
#include "postfile/postfilebinary.h"

namespace postfile {

namespace {

// Indexed by the element type; entry 0 is empty, like the answer for an index out of range.
constexpr std::array<const char*, 7> kElementTypeNames = {
    "", "Point", "Linear", "Triangle", "Quadrilateral", "Tetrahedra", "Hexahedra"};
constexpr std::array<const char*, 6> kResultTypeNames = {"Scalar",     "Vector",   "Matrix", "PlainDeformationMatrix",
                                                         "MainMatrix", "LocalAxes"};

// Lines formatted here hold at most this many characters; longer ones are cut.
constexpr std::size_t kMaxLine = 8191;

std::unique_ptr<PostFile> mesh_file;
std::unique_ptr<PostFile> result_file;
// Borrowed from one of the two slots, so it must be set anew whenever a slot is emptied.
PostFile* current_file = nullptr;

const char* Text(const char* text)
{
  // Passing a null pointer to %s is undefined, so names from callers go through here first.
  return text ? text : "";
}

__attribute__((format(printf, 1, 2))) std::string FormatLine(const char* format, ...)
{
  std::array<char, kMaxLine + 1> line;
  va_list args;
  va_start(args, format);
  // vsnprintf cuts at the buffer size and still ends the text with a zero.
  std::vsnprintf(line.data(), line.size(), format, args);
  va_end(args);
  return line.data();
}

int WriteLine(PostFile* file, const std::string& line)
{
  return file ? file->WriteString(line.c_str()) : 1;
}

int WriteRow(PostFile* file, int32_t entity, std::initializer_list<double> values)
{
  if (!file)
    return 1;
  // The list's elements lie in one array, so its begin serves as the values pointer.
  return file->WriteValues(entity, static_cast<int>(values.size()), values.begin());
}

// Takes the close status of a writer just destroyed and resets it.
int TakeCloseStatus()
{
  // Must run right after the writer is destroyed, since the next close of any writer overwrites
  // the shared status.
  const int status = PostFile::GiveCloseStatus();
  PostFile::ResetCloseStatus();
  return status;
}

}  // namespace

std::unique_ptr<PostFile> PostCreateWriter(int format)
{
  switch (format) {
    case kPostAscii:
      // With nothrow, lack of memory gives a null writer, which callers handle like an unknown
      // format.
      return std::unique_ptr<PostFile>(new (std::nothrow) PostFileAscii);
    case kPostAsciiZipped:
      return std::unique_ptr<PostFile>(new (std::nothrow) PostFileAsciiZ);
    case kPostBinary:
      return std::unique_ptr<PostFile>(new (std::nothrow) PostFileBinary);
    default:
      return nullptr;
  }
}

const char* PostElementTypeName(int index)
{
  return index >= 0 && index < static_cast<int>(kElementTypeNames.size()) ? kElementTypeNames[index] : "";
}

const char* PostResultTypeName(int index)
{
  return index >= 0 && index < static_cast<int>(kResultTypeNames.size()) ? kResultTypeNames[index] : "";
}

int PostOpenMeshFile(const char* name, int format)
{
  // A second open is refused rather than replacing the file in use.
  if (mesh_file)
    return 1;
  mesh_file = PostCreateWriter(format);
  if (!mesh_file)
    return 1;
  current_file = mesh_file.get();
  // After a failed open the writer keeps its slot, and further opens answer 1 until
  // PostCloseMeshFile is called.
  if (mesh_file->Open(name) != 0)
    return 1;
  // Among mesh files only the binary form starts with a header; result files get one in each form.
  return mesh_file->IsBinary() ? mesh_file->WriteHeader() : 0;
}

int PostCloseMeshFile()
{
  if (!mesh_file)
    return 1;
  mesh_file.reset();
  // Falls back to the result file, or to null when none is open, so the pointer does not outlive
  // the mesh writer.
  current_file = result_file.get();
  return TakeCloseStatus();
}

namespace {

// Opens the result file through open (a name or a descriptor); the plain
// status of PostOpenResultFile.
template <class Opening>
int OpenResult(int format, const Opening& open)
{
  if (result_file)
    return 1;
  result_file = PostCreateWriter(format);
  if (!result_file)
    return 1;
  // The opening step runs only once a writer exists, which PostOpenResultDescriptor relies on to
  // know who owns the descriptor.
  if (open(*result_file) != 0)
    return 1;
  return result_file->WriteHeader();
}

}  // namespace

int PostOpenResultFile(const char* name, int format)
{
  return OpenResult(format, [name](PostFile& file) { return file.Open(name); });
}

int PostOpenResultDescriptor(int fd, int format)
{
  // Tells whether the writer received the descriptor. From then on the writer closes it, even on
  // failure, and a second close here could hit an unrelated file that got the same number.
  bool taken = false;
  const int status = OpenResult(format, [fd, &taken](PostFile& file) {
    taken = true;
    return file.OpenDescriptor(fd);
  });
  // Reached when a result file is already open or no writer could be made; the descriptor is
  // consumed in these cases too.
  if (!taken && fd >= 0)
    close(fd);
  return status;
}

int PostCloseResultFile()
{
  if (!result_file)
    return 1;
  result_file.reset();
  current_file = mesh_file.get();
  return TakeCloseStatus();
}

int PostFlushResultFile()
{
  return result_file ? result_file->Flush() : 1;
}

int PostResultWriteError()
{
  // While a file is open this is its own first error; afterwards it is that of the last close of
  // any writer, mesh files included.
  return result_file ? result_file->GiveWriteError() : PostFile::GiveCloseError();
}

int PostBeginMesh(const char* name, int dimension, int element_type, int nnode)
{
  // An open mesh file takes precedence; otherwise the mesh is written into the result file.
  current_file = mesh_file ? mesh_file.get() : result_file.get();
  if (!current_file)
    return 1;
  const int status = WriteLine(current_file, FormatLine("MESH \"%s\" dimension %d ElemType %s Nnode %d", Text(name),
                                                        dimension, PostElementTypeName(element_type), nnode));
  // PostWriteElement and PostWriteElementMaterial take their count from this value, so a mesh must
  // begin before its elements are written.
  if (status == 0)
    current_file->SetNodesPerElement(nnode);
  return status;
}

int PostEndMesh()
{
  // The mesh has no closing line; its coordinate and element blocks end themselves.
  return 0;
}

int PostBeginCoordinates()
{
  return current_file ? current_file->BeginCoordinates() : 1;
}

int PostEndCoordinates()
{
  return WriteLine(current_file, "End Coordinates");
}

int PostWriteCoordinates(int32_t node, double x, double y, double z)
{
  return WriteRow(current_file, node, {x, y, z});
}

int PostBeginElements()
{
  return current_file ? current_file->BeginElements() : 1;
}

int PostEndElements()
{
  return WriteLine(current_file, "End Elements");
}

int PostWriteElement(int32_t element, const int32_t* nodes)
{
  if (!current_file)
    return 1;
  // The caller's array must hold as many numbers as the Nnode given to PostBeginMesh.
  return current_file->WriteElement(element, current_file->GiveNodesPerElement(), nodes);
}

int PostWriteElementMaterial(int32_t element, const int32_t* nodes_and_material)
{
  if (!current_file)
    return 1;
  // One number more than the nodes: the material follows them in the same array.
  return current_file->WriteElement(element, current_file->GiveNodesPerElement() + 1, nodes_and_material);
}

int PostBeginGaussPoints(const char* name, int element_type, const char* mesh_name, int npoints, int nodes_included,
                         int internal_coordinates)
{
  // Gauss point sets belong to the results, so an open mesh file plays no part here.
  PostFile* file = result_file.get();
  std::string line = FormatLine("GaussPoints \"%s\" ElemType %s", Text(name), PostElementTypeName(element_type));
  // The mesh name is optional; null and empty both leave it out.
  if (mesh_name && *mesh_name)
    line = FormatLine("%s \"%s\"", line.c_str(), mesh_name);
  if (WriteLine(file, line) != 0)
    return 1;
  if (WriteLine(file, FormatLine("Number Of Gauss Points: %d", npoints)) != 0)
    return 1;
  // The line about included nodes is written for linear elements only.
  if (element_type == kPostLinear && WriteLine(file, nodes_included ? "  Nodes included" : "  Nodes not included") != 0)
    return 1;
  const char* coordinates = internal_coordinates ? "Natural Coordinates: Internal" : "Natural Coordinates: Given";
  return WriteLine(file, coordinates) != 0 ? 1 : 0;
}

int PostEndGaussPoints()
{
  return WriteLine(result_file.get(), "End GaussPoints");
}

int PostWriteGaussPoint2D(double x, double y)
{
  return result_file ? result_file->Write2D(x, y) : 1;
}

int PostWriteGaussPoint3D(double x, double y, double z)
{
  return result_file ? result_file->Write3D(x, y, z) : 1;
}

int PostBeginRangesTable(const char* name)
{
  return WriteLine(result_file.get(), FormatLine("ResultRangesTable \"%s\"", Text(name)));
}

int PostEndRangesTable()
{
  return WriteLine(result_file.get(), "End ResultRangesTable");
}

int PostWriteMinRange(double max, const char* label)
{
  // With 5 and "low" the line reads ' - 5 : "low"', open at the lower end.
  return WriteLine(result_file.get(), FormatLine(" - %g : \"%s\"", max, Text(label)));
}

int PostWriteRange(double min, double max, const char* label)
{
  // With 5, 10 and "mid" the line reads ' 5 - 10 : "mid"'.
  return WriteLine(result_file.get(), FormatLine(" %g - %g : \"%s\"", min, max, Text(label)));
}

int PostWriteMaxRange(double min, const char* label)
{
  // With 10 and "high" the line reads '10 - : "high"', open at the upper end.
  return WriteLine(result_file.get(), FormatLine("%g - : \"%s\"", min, Text(label)));
}

int PostBeginResult(const char* result_name, const char* analysis_name, double step, int result_type, int location,
                    const char* gauss_set, const char* ranges_table, int ncomponents,
                    const char* const* component_names)
{
  PostFile* file = result_file.get();
  if (!file)
    return 1;
  std::string line = FormatLine("Result \"%s\" \"%s\" %g %s %s", Text(result_name), Text(analysis_name), step,
                                PostResultTypeName(result_type), location ? "OnGaussPoints" : "OnNodes");
  if (location == kPostOnGaussPoints)
    line = FormatLine("%s \"%s\"", line.c_str(), Text(gauss_set));
  if (WriteLine(file, line) != 0)
    return 1;
  // A null table name leaves the line out, while an empty one still writes it with empty quotes.
  if (ranges_table && WriteLine(file, FormatLine("ResultRangesTable \"%s\"", ranges_table)) != 0)
    return 1;
  if (ncomponents > 0) {
    line = "ComponentNames";
    // Stops once the limit is reached; the last name may overshoot it, which the resize below cuts
    // off.
    for (int i = 0; i < ncomponents && line.size() < kMaxLine; ++i)
      line.append(" \"").append(Text(component_names[i])).append("\"");
    line.resize(std::min(line.size(), kMaxLine));
    if (WriteLine(file, line) != 0)
      return 1;
  }
  return file->BeginValues();
}

int PostEndResult()
{
  if (!result_file)
    return 1;
  const int status = result_file->EndValues();
  // Otherwise a next result starting with the entity that ended this one would lose the number of
  // its first row.
  result_file->ResetLastEntity();
  return status;
}

int PostWriteScalar(int32_t entity, double value)
{
  return WriteRow(result_file.get(), entity, {value});
}

int PostWriteVector(int32_t entity, double x, double y, double z)
{
  // The binary form carries the magnitude as a fourth value: (3, 4, 0) is written as 3, 4, 0, 5.
  // Text rows hold the three components only.
  if (result_file && result_file->IsBinary())
    return WriteRow(result_file.get(), entity, {x, y, z, std::sqrt(x * x + y * y + z * z)});
  return WriteRow(result_file.get(), entity, {x, y, z});
}

int PostWrite3Components(int32_t entity, double v1, double v2, double v3)
{
  // Unlike PostWriteVector, adds no magnitude in the binary form.
  return WriteRow(result_file.get(), entity, {v1, v2, v3});
}

int PostWrite3ComponentsAlt(int32_t entity, double v1, double v2, double v3)
{
  return PostWrite3Components(entity, v1, v2, v3);
}

int PostWrite4Components(int32_t entity, double v1, double v2, double v3, double v4)
{
  return WriteRow(result_file.get(), entity, {v1, v2, v3, v4});
}

int PostWrite4ComponentsAlt(int32_t entity, double v1, double v2, double v3, double v4)
{
  return PostWrite4Components(entity, v1, v2, v3, v4);
}

int PostWrite6Components(int32_t entity, double v1, double v2, double v3, double v4, double v5, double v6)
{
  return WriteRow(result_file.get(), entity, {v1, v2, v3, v4, v5, v6});
}

int PostWrite12Components(int32_t entity, double v1, double v2, double v3, double v4, double v5, double v6, double v7,
                          double v8, double v9, double v10, double v11, double v12)
{
  // The values go out as one row in argument order, behind a single entity number.
  return WriteRow(result_file.get(), entity, {v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11, v12});
}

namespace flow {

int PostOpenResultFile(const char* name, int format)
{
  // Opens into the same result slot as the function of that name outside flow, but answers a
  // separate code for each way to fail.
  if (result_file)
    return kAlreadyOpen;
  result_file = PostCreateWriter(format);
  if (!result_file)
    return kNoWriter;
  if (result_file->Open(name) != 0)
    return kCannotOpen;
  if (result_file->WriteHeader() != 0) {
    // Closing empties the slot, so a later open is not answered with kAlreadyOpen.
    PostCloseResultFile();
    return kHeaderFailed;
  }
  return kOpened;
}

}  // namespace flow

}  // namespace postfile
