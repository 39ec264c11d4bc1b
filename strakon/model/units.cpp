/*
 * Keeps a table of named unit systems and answers questions about units. Blocks are read line by
 * line into batches, which are merged into a table sorted by name; the lookup by name is a binary
 * search that depends on this order. The names and factors of result quantities come from the
 * public result fields instead, not from the table.
 */
#include "strakon/model/units.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "strakon/base/messages.h"
#include "strakon/model/inputwords.h"

namespace strakon {

namespace {

constexpr int BatchSize = 50;

bool NameLess(const UnitSystem& a, const UnitSystem& b)
{
  // Byte order puts capitals before small letters, so "SI" precedes "kNmm". Sorting and searching
  // must share this order.
  return std::strcmp(a.Name, b.Name) < 0;
}

// Parses one line of a units_names block in either of its two forms.
bool ParseUnitSystem(const std::string& line, UnitSystem& u)
{
  // The longer form is tried first. On a seven-item line the fifth word swallows the first factor
  // as text and the scan stops at 7 of 9. The width 20 leaves room for the terminator in the
  // 21-byte names.
  if (std::sscanf(line.c_str(), "%20s %20s %20s %20s %20s %lf %lf %lf %lf", u.Name, u.ForceName, u.LengthName,
                  u.PressureName, u.MassName, &u.ForceFactor, &u.LengthFactor, &u.PressureFactor, &u.MassFactor) == 9)
    return true;
  // The failed scan has already filled some fields, such as a factor stored as mass name, so the
  // second form starts from defaults.
  u = UnitSystem();
  if (std::sscanf(line.c_str(), "%20s %20s %20s %20s %lf %lf %lf", u.Name, u.ForceName, u.LengthName, u.PressureName,
                  &u.ForceFactor, &u.LengthFactor, &u.PressureFactor) != 7)
    return false;
  std::strcpy(u.MassName, "Kg");
  u.MassFactor = 1.0;
  return true;
}

}  // namespace

void Units::AddUnitSystems(const UnitSystem* systems, int count)
{
  UnitSystems.insert(UnitSystems.end(), systems, systems + count);
  // Inserting and sorting move entries, so references and pointers given out by earlier lookups
  // must not be used after this.
  std::sort(UnitSystems.begin(), UnitSystems.end(), NameLess);
}

const UnitSystem& Units::GiveUnits(const std::string& name) const
{
  // Must come before the copy below, since key.Name holds 20 characters and a terminator.
  if (name.size() >= UnitSystem::NameSize)
    FatalMessage("error: Unit name '", name, "' is too long\n");
  UnitSystem key;
  std::strcpy(key.Name, name.c_str());
  auto it = std::lower_bound(UnitSystems.begin(), UnitSystems.end(), key, NameLess);
  // The search gives the first name not less than the key, which may be a different name.
  if (it == UnitSystems.end() || std::strcmp(it->Name, key.Name) != 0)
    FatalMessage("error: Unit name '", name, "' has not been previously defined\n");
  return *it;
}

const UnitSystem* Units::GiveUnitsInLine(const std::string& line) const
{
  std::size_t at = std::string::npos;
  // Only these three spellings count, tried in this order, whatever their place in the line.
  for (const char* key : {"units", "Units", "UNITS"}) {
    at = line.find(key);
    if (at != std::string::npos)
      break;
  }
  if (at == std::string::npos)
    return nullptr;
  // Steps over the five letters of the key and its separators: in "Units=SI" the name starts at 6.
  at = line.find_first_not_of(" =:", at + 5);
  if (at == std::string::npos)
    return nullptr;
  std::string word = line.substr(at, 99);
  std::size_t blank = word.find_first_of(" \t\r\n\v\f");
  if (blank != std::string::npos)
    word.resize(blank);
  return &GiveUnits(word);
}

const UnitSystem& Units::GiveLengthUnit(const std::string& name) const
{
  // The table is ordered by system name, not by length name, so it is searched from the front.
  for (const UnitSystem& u : UnitSystems) {
    if (name == u.LengthName)
      return u;
  }
  FatalMessage("error: Unit length name '", name, "' has not been previously defined\n");
}

std::string Units::GiveUnitsNames(const std::string& quantity) const
{
  const std::string dot = "\xB7";
  if (quantity == "N")
    return ResForceName;
  if (quantity == "m")
    return ResLengthName;
  if (quantity == "N\xB7m")
    return ResForceName + dot + ResLengthName;
  if (quantity == "N\xB7m/m")
    return ResForceName + dot + ResLengthName + "/" + ResLengthName;
  if (quantity == "N/m")
    return ResForceName + "/" + ResLengthName;
  if (quantity == "Pa")
    return ResPressureName;
  FatalMessage("error in Units::GiveUnitsNames\n");
}

double Units::GiveResUnitsFactor(const std::string& quantity) const
{
  for (const char* q : {"N", "m", "N\xB7m", "N\xB7m/m", "N/m"}) {
    if (quantity == q)
      return 1.0;
  }
  // Only pressure has a result unit of its own beside force and length. With kN, m and kPa the
  // factor is 1000 / 1 / 1 / 1000 = 1.
  if (quantity == "Pa")
    return ResForceFactor / ResLengthFactor / ResLengthFactor / ResPressureFactor;
  FatalMessage("error in Units::GiveResUnitsFactor\n");
}

void Units::ReadUnitsNames(std::istream& is)
{
  std::vector<UnitSystem> batch;
  std::string line;
  for (;;) {
    SkipSeparators(is);
    if (!ReadLine(is, line))
      FatalMessage("error: 'units_names' should finish with the 'end' word\n");
    if (StartsNoCase(line, "end")) {
      // Adds what is left since the last full batch; until then the newest systems can't be looked
      // up.
      AddUnitSystems(batch.data(), static_cast<int>(batch.size()));
      return;
    }
    UnitSystem u;
    if (!ParseUnitSystem(line, u))
      FatalMessage(
          "error: 'units_names' items should be one of:\n"
          "name nameN nameM namePa NameKg facN facM facPa facKg\n"
          "name nameN nameM namePa facN facM facPa\n");
    batch.push_back(u);
    if (static_cast<int>(batch.size()) == BatchSize) {
      AddUnitSystems(batch.data(), BatchSize);
      batch.clear();
    }
  }
}

}  // namespace strakon
