// Reads back an Office Open XML workbook for the tests: the zip entries
// through minizip, the sheets through the workbook and its relations, cell
// texts through the shared strings. Only what the tests look at is parsed.
#pragma once

#include <unzip.h>

#include <map>
#include <string>
#include <vector>

#include "ground/base/xmltext.h"

namespace platform::xlsxpeek {

// Every entry of the zip file by name; empty when it cannot be read.
inline std::map<std::string, std::string> Entries(const std::string& path)
{
  std::map<std::string, std::string> entries;
  unzFile zip = unzOpen(path.c_str());
  if (zip == nullptr)
    return entries;
  for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
    char name[512];
    unz_file_info info;
    if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(zip) != UNZ_OK)
      break;
    std::string data(info.uncompressed_size, '\0');
    const int read = unzReadCurrentFile(zip, data.data(), static_cast<unsigned>(data.size()));
    unzCloseCurrentFile(zip);
    if (read >= 0)
      entries[name] = data.substr(0, static_cast<std::size_t>(read));
  }
  unzClose(zip);
  return entries;
}

// Value of attribute name inside the tag text; empty when absent.
inline std::string Attribute(const std::string& tag, const std::string& name)
{
  const std::string key = " " + name + "=\"";
  const std::size_t p = tag.find(key);
  if (p == std::string::npos)
    return {};
  const std::size_t start = p + key.size();
  return fluvane::UnescapeXml(tag.substr(start, tag.find('"', start) - start));
}

// Positions of the opening tags <name ...> or <name .../>, in order.
inline std::vector<std::size_t> TagPositions(const std::string& xml, const std::string& name)
{
  std::vector<std::size_t> positions;
  for (std::size_t p = xml.find("<" + name); p != std::string::npos; p = xml.find("<" + name, p + 1)) {
    const char next = p + name.size() + 1 < xml.size() ? xml[p + name.size() + 1] : '\0';
    if (next == ' ' || next == '>' || next == '/')
      positions.push_back(p);
  }
  return positions;
}

// The opening tags <name ...> or <name .../> in order.
inline std::vector<std::string> Tags(const std::string& xml, const std::string& name)
{
  std::vector<std::string> tags;
  for (std::size_t p : TagPositions(xml, name))
    tags.push_back(xml.substr(p, xml.find('>', p) - p + 1));
  return tags;
}

// The texts between <name ...> and </name>, in order; empty for <name/>.
inline std::vector<std::string> Texts(const std::string& xml, const std::string& name)
{
  std::vector<std::string> texts;
  const std::string close = "</" + name + ">";
  for (std::size_t p : TagPositions(xml, name)) {
    const std::size_t tagEnd = xml.find('>', p);
    if (xml[tagEnd - 1] == '/') {
      texts.emplace_back();
      continue;
    }
    texts.push_back(fluvane::UnescapeXml(xml.substr(tagEnd + 1, xml.find(close, tagEnd) - tagEnd - 1)));
  }
  return texts;
}

// The target of relationship id in the relations file of part, as a path
// from the root of the zip.
inline std::string Related(const std::map<std::string, std::string>& entries, const std::string& part,
                           const std::string& id)
{
  const std::size_t slash = part.rfind('/');
  const std::string folder = part.substr(0, slash + 1);
  const auto rels = entries.find(folder + "_rels/" + part.substr(slash + 1) + ".rels");
  if (rels == entries.end())
    return {};
  for (const std::string& tag : Tags(rels->second, "Relationship")) {
    if (Attribute(tag, "Id") != id)
      continue;
    std::string target = Attribute(tag, "Target");
    std::string base = folder;
    while (target.rfind("../", 0) == 0) {
      target.erase(0, 3);
      base = base.substr(0, base.rfind('/', base.size() - 2) + 1);
    }
    return target.rfind('/', 0) == 0 ? target.substr(1) : base + target;
  }
  return {};
}

struct Sheet {
  std::string name;
  std::string part;  // zip entry of the sheet
};

// The sheets in workbook order.
inline std::vector<Sheet> Sheets(const std::map<std::string, std::string>& entries)
{
  std::vector<Sheet> sheets;
  for (const std::string& tag : Tags(entries.at("xl/workbook.xml"), "sheet"))
    sheets.push_back({Attribute(tag, "name"), Related(entries, "xl/workbook.xml", Attribute(tag, "r:id"))});
  return sheets;
}

// Index of the active sheet.
inline int ActiveSheet(const std::map<std::string, std::string>& entries)
{
  const std::vector<std::string> views = Tags(entries.at("xl/workbook.xml"), "workbookView");
  const std::string tab = views.empty() ? std::string() : Attribute(views[0], "activeTab");
  return tab.empty() ? 0 : std::stoi(tab);
}

// The chart drawn on a chart sheet, as its XML.
inline std::string ChartOf(const std::map<std::string, std::string>& entries, const Sheet& sheet)
{
  const std::vector<std::string> drawings = Tags(entries.at(sheet.part), "drawing");
  if (drawings.empty())
    return {};
  const std::string drawing = Related(entries, sheet.part, Attribute(drawings[0], "r:id"));
  const std::vector<std::string> charts = Tags(entries.at(drawing), "c:chart");
  if (charts.empty())
    return {};
  const auto chart = entries.find(Related(entries, drawing, Attribute(charts[0], "r:id")));
  return chart == entries.end() ? std::string() : chart->second;
}

struct CellContent {
  std::string formula;  // without "="
  std::string value;    // the number, the text, or the formula's cached value
  std::string style;    // index into the cell formats, empty for the default
};

// Cell ref ("E7") of a worksheet; texts resolved through the shared strings.
inline CellContent CellAt(const std::map<std::string, std::string>& entries, const Sheet& sheet, const std::string& ref)
{
  const std::string& xml = entries.at(sheet.part);
  const std::size_t p = xml.find("<c r=\"" + ref + "\"");
  if (p == std::string::npos)
    return {};
  const std::size_t tagEnd = xml.find('>', p);
  const std::string tag = xml.substr(p, tagEnd - p + 1);
  CellContent cell;
  cell.style = Attribute(tag, "s");
  if (tag[tag.size() - 2] == '/')
    return cell;
  const std::string body = xml.substr(tagEnd + 1, xml.find("</c>", tagEnd) - tagEnd - 1);
  const std::vector<std::string> formulas = Texts(body, "f");
  const std::vector<std::string> values = Texts(body, "v");
  cell.formula = formulas.empty() ? std::string() : formulas[0];
  cell.value = values.empty() ? std::string() : values[0];
  if (Attribute(tag, "t") == "s") {
    const std::vector<std::string> strings = Texts(entries.at("xl/sharedStrings.xml"), "t");
    cell.value = strings.at(std::stoul(cell.value));
  }
  return cell;
}

// Whether cell format index style aligns right.
inline bool AlignsRight(const std::map<std::string, std::string>& entries, const std::string& style)
{
  if (style.empty())
    return false;
  const std::string& styles = entries.at("xl/styles.xml");
  const std::size_t xfs = styles.find("<cellXfs");
  const std::string list = styles.substr(xfs, styles.find("</cellXfs>", xfs) - xfs);
  std::size_t p = list.find("<xf ");
  for (unsigned long i = std::stoul(style); i > 0 && p != std::string::npos; --i)
    p = list.find("<xf ", p + 1);
  if (p == std::string::npos)
    return false;
  const std::size_t next = list.find("<xf ", p + 1);
  return list.substr(p, next - p).find("horizontal=\"right\"") != std::string::npos;
}

}  // namespace platform::xlsxpeek
