/*
 * Turns a mesh or result file into a BinaryPostData. ReadPostFile unpacks the file through zlib,
 * looks for the start marker in the first four bytes and passes the data to Decoder or to
 * DecodeTextPost. Decoder moves one position through the stream: the string that opens a block
 * selects the method that reads the rest. Block sizes depend on what came before, so a mesh must
 * precede its coordinates and a Gauss-point set the results that name it. Malformed input ends in
 * Fail, which throws with the current byte offset.
 */
#include "postfile/binaryreader.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <zlib.h>

#include "postfile/readerlines.h"

namespace postfile {

namespace {

// 2333 is 0x091D, so a binary stream begins with the bytes 1D 09 00 00.
constexpr int32_t kStartMarker = 2333;

bool StartsWith(std::string_view text, std::string_view prefix)
{
  return text.substr(0, prefix.size()) == prefix;
}

// Holds a view of the stream, not a copy, so the bytes must outlive the decoder. Good for one Run,
// which moves the inherited out_ away.
class Decoder : public PostDecoder {
 public:
  explicit Decoder(std::span<const unsigned char> stream) : data_(stream) {}

  BinaryPostData Run()
  {
    if (Int32() != kStartMarker)
      Fail("no start marker 2333");
    if (String() != "VistrelPostEx1.1")
      Fail("unknown header");
    // A stream may end only between blocks; the header alone decodes to a result without blocks.
    while (pos_ < data_.size())
      Block(String());
    return std::move(out_);
  }

 private:
  // The offset is where reading stopped, so for a string with unexpected content it lies just
  // behind that string.
  [[noreturn]] void Fail(const std::string& what) const override
  {
    throw std::runtime_error("binary result stream: " + what + " at byte " + std::to_string(pos_));
  }

  void Need(std::size_t bytes) const
  {
    // Compares with the bytes left instead of adding to pos_, so a huge length cannot wrap around.
    // The subtraction relies on pos_ never passing the end, which holds because each advance is
    // checked first.
    if (data_.size() - pos_ < bytes)
      Fail("truncated");
  }

  // Assembles the bytes lowest first, whatever the byte order of the host: 1D 09 00 00 gives 29 +
  // 9 * 256 = 2333.
  int32_t Int32()
  {
    Need(4);
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
      bits |= uint32_t{data_[pos_ + i]} << (8 * i);
    pos_ += 4;
    return static_cast<int32_t>(bits);
  }

  float Float32() { return std::bit_cast<float>(Int32()); }

  // The stored length counts the terminating zero: "End" is the number 4 and then four bytes. Each
  // string read is also recorded in out_.strings, without its zero.
  std::string String()
  {
    const int32_t length = Int32();
    // Must come before the cast to size_t, which would turn a negative length into a huge one.
    if (length < 1)
      Fail("bad string length");
    Need(static_cast<std::size_t>(length));
    const auto* text = reinterpret_cast<const char*>(data_.data() + pos_);
    if (text[length - 1] != '\0')
      Fail("string without terminating zero");
    pos_ += static_cast<std::size_t>(length);
    std::string s(text, static_cast<std::size_t>(length - 1));
    out_.strings.push_back(s);
    return s;
  }

  // Consumes the string when it comes next.
  bool NextIs(std::string_view text)
  {
    // Length field and text must both fit before anything is compared; too few bytes left means no
    // match, not an error.
    const std::size_t length = text.size() + 1;
    if (data_.size() - pos_ < 4 + length)
      return false;
    const std::size_t at = pos_;
    const bool match = Int32() == static_cast<int32_t>(length) &&
                       std::memcmp(data_.data() + pos_, text.data(), text.size()) == 0 &&
                       data_[pos_ + text.size()] == 0;
    // Goes back in either case; a match is then read again through String so that it is recorded
    // like the others.
    pos_ = at;
    if (match)
      String();
    return match;
  }

  void Expect(std::string_view text)
  {
    if (String() != text)
      Fail("expected \"" + std::string(text) + "\"");
  }

  std::vector<float> Floats(int count)
  {
    std::vector<float> values(static_cast<std::size_t>(count));
    for (float& v : values)
      v = Float32();
    return values;
  }

  void Block(const std::string& line)
  {
    if (StartsWith(line, "MESH "))
      return Mesh(line);
    if (line == "Coordinates -1 Indexed")
      return Coordinates();
    if (line == "Elements -1 Indexed")
      return Elements();
    if (StartsWith(line, "GaussPoints "))
      return GaussPoints(line);
    if (StartsWith(line, "ResultRangesTable "))
      return RangesTable(line);
    // The blank in the prefix keeps "ResultRangesTable" lines from matching here.
    if (StartsWith(line, "Result "))
      return Result(line);
    Fail("unexpected string \"" + line + "\"");
  }

  void Coordinates()
  {
    BinaryMesh& mesh = LastMesh();
    // The stream holds no row count, so each turn first looks for the end string. Its length field
    // is 16, which could also be a node number; the text behind it decides.
    while (!NextIs("End Coordinates")) {
      BinaryRow row;
      row.entity = Int32();
      row.values = Floats(3);
      mesh.coordinates.push_back(std::move(row));
    }
  }

  void Elements()
  {
    BinaryMesh& mesh = LastMesh();
    while (!NextIs("End Elements")) {
      BinaryElement element;
      element.number = Int32();
      // With nnode 4 an element takes six integers: its number, four nodes and the material.
      for (int32_t i = 0; i < mesh.nnode; ++i)
        element.nodes.push_back(Int32());
      element.material = Int32();
      mesh.elements.push_back(std::move(element));
    }
  }

  void GaussPoints(const std::string& line)
  {
    BinaryGaussSet set;
    const std::vector<std::string> words = Words(line);
    if (words.size() < 4 || words[2] != "ElemType")
      Fail("bad GaussPoints line");
    set.name = words[1];
    set.element_type = words[3];
    const std::string count = String();
    if (std::sscanf(count.c_str(), "Number Of Gauss Points: %d", &set.npoints) != 1 || set.npoints < 1)
      Fail("bad number of Gauss points");
    // The line about included nodes is optional and is skipped here; it stays only in
    // out_.strings.
    std::string coordinates = String();
    if (coordinates == "  Nodes included" || coordinates == "  Nodes not included")
      coordinates = String();
    if (coordinates == "Natural Coordinates: Given") {
      set.internal = false;
      // The element type fixes how many floats each point has, as the stream does not state it.
      const int dimension = NaturalDimension(set.element_type);
      for (int32_t p = 0; p < set.npoints; ++p)
        set.points.push_back(Floats(dimension));
    } else if (coordinates != "Natural Coordinates: Internal") {
      Fail("bad natural coordinates line");
    }
    Expect("End GaussPoints");
    out_.gauss_sets.push_back(std::move(set));
  }

  void RangesTable(const std::string& line)
  {
    BinaryRangesTable table;
    const std::vector<std::string> words = Words(line);
    if (words.size() < 2)
      Fail("ranges table without a name");
    table.name = words[1];
    for (std::string range = String(); range != "End ResultRangesTable"; range = String())
      table.ranges.push_back(range);
    out_.ranges_tables.push_back(std::move(table));
  }

  void Result(const std::string& line)
  {
    BinaryResult result;
    result.line = line;
    if (const std::string fault = ParseResultLine(line, result); !fault.empty())
      Fail(fault);
    const int per_row = ValuesPerRow(result.type);
    // A result without a Gauss-point set has one row per entity, otherwise one per point of the
    // set, which must already be known.
    const int32_t rows_per_entity = result.gauss_set.empty() ? 1 : PointsOf(result.gauss_set);
    // Both kinds of line are optional and may come in either order.
    for (std::string s = String(); s != "Values -1 Indexed"; s = String()) {
      const std::vector<std::string> parts = Words(s);
      if (parts.size() == 2 && parts[0] == "ResultRangesTable")
        result.ranges_table = parts[1];
      else if (!parts.empty() && parts[0] == "ComponentNames")
        result.component_names.assign(parts.begin() + 1, parts.end());
      else
        Fail("unexpected string \"" + s + "\" before the values");
    }
    // The entity number is stored once, ahead of its rows, and is copied into each of them; -1
    // ends the values.
    for (int32_t entity = Int32(); entity != -1; entity = Int32())
      for (int32_t p = 0; p < rows_per_entity; ++p)
        result.rows.push_back(BinaryRow{entity, Floats(per_row)});
    Expect("End Values");
    out_.results.push_back(std::move(result));
  }

  std::span<const unsigned char> data_;
  std::size_t pos_ = 0;
};

}  // namespace

// Compares the step as text, so "1" does not find "1.0". The pointer refers into results and is
// valid only as long as that vector is unchanged.
const BinaryResult* BinaryPostData::FindResult(std::string_view name, std::string_view step) const
{
  for (const BinaryResult& result : results)
    if (result.first_name == name && result.step == step)
      return &result;
  return nullptr;
}

BinaryPostData DecodeBinaryPost(std::span<const unsigned char> stream)
{
  return Decoder(stream).Run();
}

std::string ReadGzipFile(const std::string& path, bool& complete)
{
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file)
    throw std::runtime_error("cannot open " + path);
  std::string bytes;
  char chunk[65536];
  int got = 0;
  while ((got = gzread(file, chunk, sizeof chunk)) > 0)
    bytes.append(chunk, static_cast<std::size_t>(got));
  // The error state must be fetched before gzclose, which frees the handle.
  int error = Z_OK;
  gzerror(file, &error);
  gzclose(file);
  complete = error == Z_OK;
  // Z_BUF_ERROR marks a stream that ends early; that is left to the caller through complete, while
  // other read errors throw.
  if (got < 0 && error != Z_BUF_ERROR)
    throw std::runtime_error("corrupt gzip file " + path);
  return bytes;
}

BinaryPostData ReadBinaryPostFile(const std::string& path)
{
  bool complete = false;
  const std::string bytes = ReadGzipFile(path, complete);
  if (!complete)
    throw std::runtime_error("gzip stream of " + path + " ends early");
  return DecodeBinaryPost({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
}

BinaryPostData ReadPostFile(const std::string& path)
{
  bool complete = false;
  const std::string bytes = ReadGzipFile(path, complete);
  if (!complete)
    throw std::runtime_error("gzip stream of " + path + " ends early");
  // Files shorter than four bytes count as text. The casts matter where char is signed.
  const bool binary = bytes.size() >= 4 && static_cast<unsigned char>(bytes[0]) == (kStartMarker & 0xff) &&
                      static_cast<unsigned char>(bytes[1]) == (kStartMarker >> 8) && bytes[2] == 0 && bytes[3] == 0;
  if (binary)
    return DecodeBinaryPost({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
  return DecodeTextPost(bytes);
}

}  // namespace postfile
