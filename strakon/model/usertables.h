#pragma once

#include <cstdint>
#include <istream>
#include <vector>

#include "strakon/model/nodeload.h"

namespace strakon {

// The user tables of the time functions, numbered from 1 in reading order.
class UserTables {
 public:
  // Reads one "table" block and appends its table: a line "tablename <name>
  // nregistros <rows>", the rows as pairs of reals, then "end table". A
  // table needs at least two rows with increasing abscissae.
  void ReadUserTable(std::istream& is);
  int32_t Count() const { return static_cast<int32_t>(tables_.size()); }
  // The rows of table number (1-based); none outside 1..Count().
  TableRows GiveRows(int32_t number) const;

 private:
  struct Table {
    std::vector<double> X, Y;
  };
  std::vector<Table> tables_;
};

}  // namespace strakon
