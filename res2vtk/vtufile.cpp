#include "res2vtk/vtufile.h"

#include <bit>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <span>
#include <stdexcept>

#include "ground/base/outputfile.h"
#include "ground/base/xmltext.h"

namespace res2vtk {

bool IsUtf8(std::string_view text)
{
  // The least code point of a sequence of each length (shorter forms are
  // overlong).
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    if (length == 0 || i + length > text.size())
      return false;
    char32_t code = length == 1 ? c : c & (0x7f >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next >> 6) != 0x2)
        return false;
      code = (code << 6) | (next & 0x3f);
    }
    // Neither overlong, nor a surrogate, nor beyond Unicode, nor one of the
    // two noncharacters XML excludes.
    if (code < kLeast[length] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff || code == 0xfffe ||
        code == 0xffff)
      return false;
    i += length;
  }
  return true;
}

namespace {

// The text as UTF-8. The structural solver writes its names in Latin-1
// ("N\xb7m"): text that is not UTF-8 is read as Latin-1, whose byte b above
// 0x7f is the two bytes 0xc0 | b >> 6, 0x80 | b & 0x3f.
std::string AsUtf8(const std::string& text)
{
  if (IsUtf8(text))
    return text;
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
      continue;
    }
    out += static_cast<char>(0xc0 | (byte >> 6));
    out += static_cast<char>(0x80 | (byte & 0x3f));
  }
  return out;
}

// The text as UTF-8 with its control characters as "\xNN" (XML 1.0 has no
// place for them) and XML's special characters escaped, for an attribute.
std::string Escaped(const std::string& text)
{
  std::string shown;
  for (const char c : AsUtf8(text)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      shown += c;
      continue;
    }
    char code[8];
    std::snprintf(code, sizeof code, "\\x%02X", byte);
    shown += code;
  }
  return fluvane::EscapeXml(shown);
}

std::string Number(double value)
{
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

template <class T>
constexpr const char* VtkTypeName()
{
  if constexpr (std::is_same_v<T, float>)
    return "Float32";
  else if constexpr (std::is_same_v<T, double>)
    return "Float64";
  else if constexpr (std::is_same_v<T, int64_t>)
    return "Int64";
  else
    return "UInt8";
}

// The XML part of a .vtu and its appended blocks: each block a UInt32 byte
// count and the values, little-endian, at an offset from the start of the
// appended data.
class VtuText {
 public:
  template <class T>
  void Array(const std::string& attributes, std::span<const T> values, int components)
  {
    xml_ += "<DataArray type=\"" + std::string(VtkTypeName<T>()) + "\"" + attributes + " NumberOfComponents=\"" +
            std::to_string(components) + "\" format=\"appended\" offset=\"" + std::to_string(appended_.size()) +
            "\"/>\n";
    const uint64_t bytes = values.size() * sizeof(T);
    if (bytes > UINT32_MAX)
      throw std::runtime_error("an array of more than 4 GB");
    Append(static_cast<uint32_t>(bytes));
    for (const T& v : values)
      Append(v);
  }

  void Data(const DataArray& array)
  {
    std::string attributes = " Name=\"" + Escaped(array.name) + "\"";
    for (int i = 0; i < array.Components(); ++i)
      attributes += " ComponentName" + std::to_string(i) + "=\"" + Escaped(array.component_names[i]) + "\"";
    Array<float>(attributes, array.values, array.Components());
  }

  void Tag(const std::string& text) { xml_ += text + "\n"; }

  std::string Finish()
  {
    return xml_ + "<AppendedData encoding=\"raw\">\n_" + appended_ + "\n</AppendedData>\n</VTKFile>\n";
  }

 private:
  template <class T>
  void Append(T value)
  {
    using Bits = std::conditional_t<sizeof(T) == 8, uint64_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint8_t>>;
    const auto bits = std::bit_cast<Bits>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
      appended_ += static_cast<char>((bits >> (8 * i)) & 0xff);
  }

  std::string xml_;
  std::string appended_;
};

}  // namespace

void WriteWhole(const std::string& path, const std::string& text)
{
  if (!fluvane::WriteWholeFile(path, text))
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

void WriteVtu(const std::string& path, const Grid& grid, const std::vector<FieldValue>& field)
{
  VtuText vtu;
  vtu.Tag("<?xml version=\"1.0\"?>");
  vtu.Tag("<VTKFile type=\"UnstructuredGrid\" version=\"1.0\" byte_order=\"LittleEndian\" header_type=\"UInt32\">");
  vtu.Tag("<UnstructuredGrid>");
  vtu.Tag("<FieldData>");
  for (const FieldValue& value : field)
    vtu.Array<double>(" Name=\"" + Escaped(value.name) + "\" NumberOfTuples=\"1\"", std::span(&value.value, 1), 1);
  vtu.Tag("</FieldData>");
  vtu.Tag("<Piece NumberOfPoints=\"" + std::to_string(grid.NumberOfPoints()) + "\" NumberOfCells=\"" +
          std::to_string(grid.NumberOfCells()) + "\">");
  vtu.Tag("<PointData>");
  for (const DataArray& array : grid.point_data)
    vtu.Data(array);
  vtu.Tag("</PointData>");
  vtu.Tag("<CellData>");
  for (const DataArray& array : grid.cell_data)
    vtu.Data(array);
  vtu.Tag("</CellData>");
  vtu.Tag("<Points>");
  vtu.Array<double>("", grid.points, 3);
  vtu.Tag("</Points>");
  vtu.Tag("<Cells>");
  vtu.Array<int64_t>(" Name=\"connectivity\"", grid.connectivity, 1);
  vtu.Array<int64_t>(" Name=\"offsets\"", grid.offsets, 1);
  vtu.Array<uint8_t>(" Name=\"types\"", grid.types, 1);
  vtu.Tag("</Cells>");
  vtu.Tag("</Piece>");
  vtu.Tag("</UnstructuredGrid>");
  WriteWhole(path, vtu.Finish());
}

void WritePvd(const std::string& path, const std::vector<CollectionEntry>& entries)
{
  std::string text =
      "<?xml version=\"1.0\"?>\n<VTKFile type=\"Collection\" version=\"0.1\" byte_order=\"LittleEndian\">\n"
      "<Collection>\n";
  for (const CollectionEntry& entry : entries)
    text += "<DataSet timestep=\"" + Number(entry.time) + "\" part=\"0\" file=\"" + fluvane::EscapeXml(entry.file) +
            "\"/>\n";
  WriteWhole(path, text + "</Collection>\n</VTKFile>\n");
}

}  // namespace res2vtk
