/*
 * Turns the combined load case block into an owned chain of cases and answers factor, name and
 * type queries by case number, counted from 1. Read takes the header line of a case, and the new
 * case then reads its own factor and end lines from the same stream. Active decides what a query
 * sees: an inactive block keeps its chain but acts as one case with factor 1.0.
 */
#include "strakon/model/combinedloadcases.h"

#include <algorithm>
#include <cstdlib>

#include "strakon/base/messages.h"
#include "strakon/model/inputwords.h"

namespace strakon {

namespace {

// Next content line of the block: separators and comment lines skipped,
// leading blanks dropped; false when the stream is exhausted.
bool ReadContentLine(std::istream& is, std::string& line)
{
  for (;;) {
    SkipSeparators(is);
    if (!ReadLine(is, line))
      return false;
    line.erase(0, line.find_first_not_of(" \t"));
    if (!line.empty() && line[0] != '#')
      return true;
  }
}

std::vector<std::string> SplitFactorLine(const std::string& line)
{
  // Blanks separate as well as commas, so a load case name with a blank in it gives a word too
  // many and fails the counts in ReadFactors.
  std::vector<std::string> words;
  std::size_t pos = 0;
  while ((pos = line.find_first_not_of(" ,\t\r\n", pos)) != std::string::npos) {
    std::size_t end = line.find_first_of(" ,\t\r\n", pos);
    words.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

// Reads the key words of a "combined_load" line into the name and type.
void ParseCaseLine(const std::string& rest, std::string& name, int& type)
{
  KeyValueScanner keys(rest, 0);
  std::string key, value;
  while (keys.Next(key, value)) {
    if (value.empty())
      FatalMessage("Not reading correctly one combined_load name=", name, "\n");
    if (StartsNoCase(key, "name")) {
      name = value;
    } else if (StartsNoCase(key, "type")) {
      if (EqualNoCase(value, "deformation"))
        type = 0;
      else if (EqualNoCase(value, "strengths"))
        type = 1;
      else
        FatalMessage("error: unknown combined_load type: ", value, "\n");
    } else {
      FatalMessage("Not reading correctly one combined_load name -2-=", name, "\n");
    }
  }
  if (name.empty())
    FatalMessage("Not reading correctly one combined_load name -2-=", name, "\n");
}

}  // namespace

bool SameCaseName(const std::string& a, const std::string& b)
{
  return EqualNoCase(a, b.c_str());
}

CombinedLoadCase::CombinedLoadCase(const std::string& name, int type, const CombinedLoadCase* source)
    : Name(name), Type(source ? source->Type : type)
{
  if (source) {
    Factors = source->Factors;
    LoadCaseNames = source->LoadCaseNames;
  }
}

CombinedLoadCase::~CombinedLoadCase()
{
  // The chain is released iteratively so that a long one cannot exhaust the stack.
  CombinedLoadCase* c = Next;
  while (c) {
    CombinedLoadCase* next = c->Next;
    // Without this cut, deleting c would run its destructor over the rest of the chain, which the
    // loop still needs.
    c->Next = nullptr;
    delete c;
    c = next;
  }
}

void CombinedLoadCase::ReadFactors(std::istream& is)
{
  std::string line;
  if (!ReadContentLine(is, line))
    return;
  // "allone" leaves Factors empty, which GiveFactor takes as 1.0 for any load. It is matched in
  // lower case: ALLONE goes on as a factor line and, having no comma, is refused.
  if (line.compare(0, 6, "allone") != 0) {
    // n pairs hold 2n - 1 commas: "1.35, permanent, 1.5, Wind" has 3, which gives 2 pairs.
    const int expected = static_cast<int>((std::count(line.begin(), line.end(), ',') + 1) / 2);
    if (expected == 0)
      FatalMessage("Not reading correctly one combined_load name=", Name, "\n");
    std::vector<std::string> words = SplitFactorLine(line);
    // Must come before the halving below: in "1, X, 2" the 3 words would halve to the expected 1
    // pair, and the loop would read past the last word.
    if (words.size() % 2 != 0)
      FatalMessage("Not reading correctly one combined_load name=", Name, "\n");
    if (static_cast<int>(words.size() / 2) != expected)
      FatalMessage("Not reading correctly one combined_load name -3-=", Name, "\n");
    for (std::size_t i = 0; i < words.size(); i += 2) {
      Factors.push_back(FiniteReal(words[i]));
      LoadCaseNames.push_back(words[i + 1]);
    }
  }
  if (!ReadContentLine(is, line))
    return;
  if (!StartsNoCase(line, "end"))
    FatalMessage("Not reading correctly one combined_load name -4-=", Name, "\n");
}

double CombinedLoadCase::GiveFactor(const std::string& loadCaseName) const
{
  if (Factors.empty())
    return 1.0;
  for (std::size_t i = 0; i < Factors.size(); ++i) {
    // Of two entries with the same name the first counts; they are not summed.
    if (SameCaseName(LoadCaseNames[i], loadCaseName))
      return Factors[i];
  }
  return 0.0;
}

CombinedLoadCases::~CombinedLoadCases()
{
  delete First;
}

CombinedLoadCase* CombinedLoadCases::Append(CombinedLoadCase* c)
{
  CombinedLoadCase** slot = &First;
  while (*slot)
    slot = &(*slot)->Next;
  *slot = c;
  return c;
}

void CombinedLoadCases::Read(std::istream& is, bool spectrum)
{
  delete First;
  First = nullptr;
  Count = 0;
  CombinedLoadCase* last = nullptr;
  std::string line;
  while (ReadContentLine(is, line)) {
    if (StartsNoCase(line, "end"))
      break;
    if (StartsNoCase(line, "active")) {
      Active = 1;
    } else if (StartsNoCase(line, "inacti")) {
      Active = 0;
    } else if (StartsNoCase(line, "combined_load")) {
      std::string name;
      int type = 1;
      ParseCaseLine(line.substr(13), name, type);
      CombinedLoadCase* c = new CombinedLoadCase(name, type);
      (last ? last->Next : First) = c;
      last = c;
      Count++;
      // Takes the case's own end line too, so an end met by this loop closes the block.
      c->ReadFactors(is);
    } else {
      FatalMessage("error reading combined_load_cases. Unknown line: '", line, "'\n");
    }
  }
  // Tested before the twins are made, so the Load_Case_1 that AddSeismicTwins may create does not
  // satisfy it.
  if (Active && Count == 0)
    FatalMessage("If load cases are activated, at least, one combined load case must be defined\n");
  if (spectrum)
    AddSeismicTwins();
}

void CombinedLoadCases::AddSeismicTwins()
{
  if (Count == 0) {
    First = new CombinedLoadCase("Load_Case_1", 1);
    Count = 1;
  }
  CombinedLoadCase* c = First;
  // Count keeps the number from before the doubling, which stops the loop ahead of the twins it
  // appends. The twin of case i ends up at i + Count.
  for (int i = 1; i <= Count; ++i, c = c->Next) {
    // The twin is named first, because the next line changes the name it is built from.
    Append(new CombinedLoadCase(c->Name + "-Seismic", c->Type, c));
    c->Name += "+Seismic";
  }
}

const CombinedLoadCase& CombinedLoadCases::GiveCL1(int i) const
{
  const CombinedLoadCase* c = First;
  for (int k = 1; c && k < i; ++k)
    c = c->Next;
  // A number below 1 skips the walk and leaves c at First, hence the second test. The walk does
  // not look at Count, so the twins can be reached.
  if (!c || i < 1)
    FatalMessage("error in CombinedLoadCases::GiveCL1 CurrentLC=", i, "\n");
  return *c;
}

const char* CombinedLoadCases::GiveName(int i, int evenWhenInactive) const
{
  if ((!Active && !evenWhenInactive) || !First)
    return nullptr;
  return GiveCL1(i).Name.c_str();
}

double CombinedLoadCases::GiveFactor(int i, const char* loadCaseName) const
{
  if (!Active || !loadCaseName)
    return 1.0;
  return GiveCL1(i).GiveFactor(loadCaseName);
}

int CombinedLoadCases::GiveType(int i) const
{
  return Active ? GiveCL1(i).Type : 2;
}

}  // namespace strakon
