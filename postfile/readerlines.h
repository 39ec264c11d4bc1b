#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "postfile/binaryreader.h"

// Pieces of the block lines that the binary and the text decoders share.
namespace postfile {

// Words of a line split at blanks and tabs; a text in double quotes is one
// word, without its quotes.
std::vector<std::string> Words(std::string_view line);

bool SameWord(std::string_view a, std::string_view b);  // ignoring case

// Values per row of a result type (vectors with their modulus); 0 for a type
// the writers do not know.
int ValuesPerRow(std::string_view type);

// Natural coordinates per given Gauss point of an element type.
int NaturalDimension(std::string_view element_type);

// Fills name, dimension, element type and nodes per element of the mesh from
// its MESH line, with or without "=" after the keywords; false without a
// valid Nnode.
bool ParseMeshLine(const std::string& line, BinaryMesh& mesh);

// Fills the names, step, type, location and set of the result from its Result
// line; the message of what is wrong, empty when nothing is.
std::string ParseResultLine(const std::string& line, BinaryResult& result);

// The part of a decoder that both forms share: the data decoded so far and
// the blocks that later blocks refer to. Fail reports a fault at the
// decoder's own position (a byte offset, a line number) and throws.
class PostDecoder {
 public:
  virtual ~PostDecoder() = default;

 protected:
  [[noreturn]] virtual void Fail(const std::string& what) const = 0;

  // The mesh that coordinates and elements rows belong to: the last one.
  BinaryMesh& LastMesh();

  // Adds the mesh of a MESH line.
  void Mesh(const std::string& line);

  // The number of points of a Gauss-point set decoded before.
  int32_t PointsOf(const std::string& set_name);

  BinaryPostData out_;
};

}  // namespace postfile
