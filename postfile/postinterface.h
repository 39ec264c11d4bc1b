#pragma once

#include <cstdint>
#include <memory>

#include "postfile/postfile.h"

// The functions through which the solvers write Vistrel files. They keep one
// current mesh file and one current result file for the whole process and
// answer a status: 0 success, non-zero failure. A name given as a null
// pointer is absent.
namespace postfile {

// Format codes of the writers.
enum PostFormat : int { kPostAscii = 0, kPostAsciiZipped = 1, kPostBinary = 2 };

// Location codes of result blocks.
enum PostLocation : int { kPostOnNodes = 0, kPostOnGaussPoints = 1 };

// Result-type codes.
enum PostResultType : int {
  kPostScalar = 0,
  kPostVector = 1,
  kPostMatrix = 2,
  kPostPlainDeformationMatrix = 3,
  kPostMainMatrix = 4,
  kPostLocalAxes = 5
};

// Element-type codes.
enum PostElementType : int {
  kPostNoElement = 0,
  kPostPoint = 1,
  kPostLinear = 2,
  kPostTriangle = 3,
  kPostQuadrilateral = 4,
  kPostTetrahedra = 5,
  kPostHexahedra = 6
};

// Writer of the given format code; none for an unknown code.
std::unique_ptr<PostFile> PostCreateWriter(int format);
// Names of the two tables; the empty name outside them.
const char* PostElementTypeName(int index);
const char* PostResultTypeName(int index);

// After a failed open the writer stays registered: close it before opening
// another file of that kind.
int PostOpenMeshFile(const char* name, int format);
int PostCloseMeshFile();
int PostOpenResultFile(const char* name, int format);
// The result file written into an open descriptor (at its place and in its
// mode), which the file takes over and closes, also when the open fails.
int PostOpenResultDescriptor(int fd, int format);
int PostCloseResultFile();
int PostFlushResultFile();
// Why a write or flush of the open result file failed (an errno, ENOSPC on
// a full disk), or, once it is closed, its close; 0 while none has.
int PostResultWriteError();

// Mesh blocks go to the mesh file when one is open, else to the result file.
int PostBeginMesh(const char* name, int dimension, int element_type, int nnode);
int PostEndMesh();
int PostBeginCoordinates();
int PostEndCoordinates();
int PostWriteCoordinates(int32_t node, double x, double y, double z);
int PostBeginElements();
int PostEndElements();
// nodes: the mesh's nodes per element; with the material one number more.
int PostWriteElement(int32_t element, const int32_t* nodes);
int PostWriteElementMaterial(int32_t element, const int32_t* nodes_and_material);

int PostBeginGaussPoints(const char* name, int element_type, const char* mesh_name, int npoints, int nodes_included,
                         int internal_coordinates);
int PostEndGaussPoints();
int PostWriteGaussPoint2D(double x, double y);
int PostWriteGaussPoint3D(double x, double y, double z);

int PostBeginRangesTable(const char* name);
int PostEndRangesTable();
int PostWriteMinRange(double max, const char* label);
int PostWriteRange(double min, double max, const char* label);
int PostWriteMaxRange(double min, const char* label);

// The result line holds the two names in the order given: the result's name
// first, then the analysis name.
int PostBeginResult(const char* result_name, const char* analysis_name, double step, int result_type, int location,
                    const char* gauss_set, const char* ranges_table, int ncomponents,
                    const char* const* component_names);
int PostEndResult();

int PostWriteScalar(int32_t entity, double value);
// Binary files also carry the modulus as a fourth value.
int PostWriteVector(int32_t entity, double x, double y, double z);
int PostWrite3Components(int32_t entity, double v1, double v2, double v3);
int PostWrite3ComponentsAlt(int32_t entity, double v1, double v2, double v3);
int PostWrite4Components(int32_t entity, double v1, double v2, double v3, double v4);
int PostWrite4ComponentsAlt(int32_t entity, double v1, double v2, double v3, double v4);
int PostWrite6Components(int32_t entity, double v1, double v2, double v3, double v4, double v5, double v6);
int PostWrite12Components(int32_t entity, double v1, double v2, double v3, double v4, double v5, double v6, double v7,
                          double v8, double v9, double v10, double v11, double v12);

// The flow solver's opening of its result file, with one code per outcome.
namespace flow {

enum OpenStatus : int {
  kOpened = 0,
  kAlreadyOpen = 1,
  kNoWriter = 2,
  kCannotOpen = 4,
  kHeaderFailed = 5  // the file is closed again and its writer released
};

int PostOpenResultFile(const char* name, int format);

}  // namespace flow

}  // namespace postfile
