/*
 * Reads tables of abscissae and ordinates from the input and gives them out by number. A table is
 * built locally and appended only after all its rows have passed the checks, so numbers follow
 * reading order and stored abscissae strictly increase.
 */
#include "strakon/model/usertables.h"

#include <string>
#include <utility>

#include "strakon/base/messages.h"
#include "strakon/model/inputwords.h"

namespace strakon {

namespace {

// The first line that starts, after blanks, with "tablename"; blank and
// comment lines before it are skipped.
std::string ReadHeaderLine(std::istream& is)
{
  std::string line;
  while (ReadLine(is, line)) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && StartsNoCase(line.substr(first), "tablename"))
      return line;
  }
  FatalMessage("can't find word ***tablename*** in input file\n");
}

}  // namespace

void UserTables::ReadUserTable(std::istream& is)
{
  const std::string header = ReadHeaderLine(is);
  std::string name, key, value;
  // Stays -1 when the header gives no row count, which the minimum of 2 below then refuses.
  int32_t rows = -1;
  KeyValueScanner scan(header, 0);
  while (scan.Next(key, value)) {
    if (value.empty())
      FatalMessage("Not reading correctly one table name=", name, "\n");
    const std::string k = Lower(key);
    if (k == "tablename")
      name = value;
    else if (k != "nregistros" || !ParseInt(value, rows))
      FatalMessage("Not reading correctly one table name -2-=", name, "\n");
  }
  if (rows < 2)
    FatalMessage("error: table ", name, " needs nregistros of at least 2 (", rows, ")\n");
  Table t;
  for (int32_t i = 0; i < rows; ++i) {
    std::string a, b;
    double x = 0.0, y = 0.0;
    if (!ReadWord(is, a) || !ReadWord(is, b) || !ParseReal(a, x) || !ParseReal(b, y))
      FatalMessage("error: table ", name, " has no row ", i + 1, " of ", rows, " reals\n");
    // Refuses equal abscissae too, and the negated form would also catch a NaN, for which every
    // comparison is false.
    if (i > 0 && !(x > t.X.back()))
      FatalMessage("error: the abscissae of table ", name, " must increase (row ", i + 1, ")\n");
    t.X.push_back(x);
    t.Y.push_back(y);
  }
  tables_.push_back(std::move(t));
  // "end table", or one word holding both ("end_table").
  std::string word;
  // Skips words until one contains "end". If that word also holds "table" the block is finished;
  // otherwise the stream must still move past "table", so that the next read starts behind the
  // block.
  do {
    if (!ReadWord(is, word))
      FatalMessage("can't find word ***end*** in input file\n");
    word = Lower(word);
  } while (word.find("end") == std::string::npos);
  if (word.find("table") == std::string::npos)
    FindWord(is, "table");
}

TableRows UserTables::GiveRows(int32_t number) const
{
  if (number < 1 || number > Count())
    return {};
  const Table& t = tables_[static_cast<std::size_t>(number - 1)];
  // Passes pointers into the stored vectors, so the rows should not be used once this object is
  // gone.
  return {static_cast<int32_t>(t.X.size()), t.X.data(), t.Y.data()};
}

}  // namespace strakon
