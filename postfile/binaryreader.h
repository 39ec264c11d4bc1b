#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace postfile {

// Decoders of the binary and the text form into one structure, for checking
// what the writers produced and for converting results. They know the shape
// of every block from the lines before it: nodes per element from the MESH
// line, values per row from the result type (vectors carry their modulus, the
// text decoder computes it), rows per entity from the Gauss-point set of the
// result.

struct BinaryRow {
  int32_t entity = 0;
  std::vector<float> values;
};

struct BinaryElement {
  int32_t number = 0;
  std::vector<int32_t> nodes;
  int32_t material = 0;
};

struct BinaryMesh {
  std::string line;  // the MESH line
  std::string name;  // empty when the line names none
  int32_t dimension = 0;
  std::string element_type;
  int32_t nnode = 0;
  std::vector<BinaryRow> coordinates;
  std::vector<BinaryElement> elements;
};

struct BinaryGaussSet {
  std::string name;
  std::string element_type;
  int32_t npoints = 0;
  bool internal = true;
  std::vector<std::vector<float>> points;  // given natural coordinates
};

struct BinaryRangesTable {
  std::string name;
  std::vector<std::string> ranges;  // the range lines
};

struct BinaryResult {
  std::string line;  // the Result line
  std::string first_name;
  std::string second_name;
  std::string step;  // as written, "%g"
  std::string type;
  std::string location;
  std::string gauss_set;
  std::string ranges_table;
  std::vector<std::string> component_names;
  // One row per value row; the rows of a Gauss-point result repeat the
  // element number, which the stream holds once per element.
  std::vector<BinaryRow> rows;
};

struct BinaryPostData {
  std::vector<std::string> strings;  // every string of a binary stream in stream order, the header first
  std::vector<BinaryMesh> meshes;
  std::vector<BinaryGaussSet> gauss_sets;
  std::vector<BinaryRangesTable> ranges_tables;
  std::vector<BinaryResult> results;

  // The first result with that name and step text; null when there is none.
  const BinaryResult* FindResult(std::string_view name, std::string_view step) const;
};

// Decodes an uncompressed binary stream; throws std::runtime_error with the
// byte offset when the stream is malformed or truncated.
BinaryPostData DecodeBinaryPost(std::span<const unsigned char> stream);

// Reads a gzip file whole (a file that is not gzip is read as it is); throws
// std::runtime_error when it cannot be opened or is corrupt. complete is
// false when the compressed stream ends early (data up to there is returned).
std::string ReadGzipFile(const std::string& path, bool& complete);

// ReadGzipFile then DecodeBinaryPost; a stream that ends early is an error.
BinaryPostData ReadBinaryPostFile(const std::string& path);

// Decodes a mesh or result file of the text form: the writers' own lines and
// the programs' mesh files ("MESH    dimension = 3 ... Nnode = 2", "end
// coordinates"); keywords in any case, CR-LF line ends, blank lines between
// blocks. A value row that starts with a blank continues the entity of the
// row before (the further Gauss points of an element). Throws
// std::runtime_error with the line number when the text is malformed.
BinaryPostData DecodeTextPost(std::string_view text);

// Any mesh or result file: plain or gzip-compressed, binary or text.
BinaryPostData ReadPostFile(const std::string& path);

}  // namespace postfile
