#pragma once

#include <istream>
#include <string>
#include <vector>

namespace strakon {

// Load-case names are compared without regard to letter case everywhere.
bool SameCaseName(const std::string& a, const std::string& b);

// A named linear combination of load cases; a chain in input order.
class CombinedLoadCase {
 public:
  CombinedLoadCase(const std::string& name, int type, const CombinedLoadCase* source = nullptr);
  ~CombinedLoadCase();
  CombinedLoadCase(const CombinedLoadCase&) = delete;
  CombinedLoadCase& operator=(const CombinedLoadCase&) = delete;

  // Reads the factor line and the "end" line of the case.
  void ReadFactors(std::istream& is);
  // 1.0 without factors, else the factor of the named load case or 0.0.
  double GiveFactor(const std::string& loadCaseName) const;
  int NumFactors() const { return static_cast<int>(Factors.size()); }

  std::string Name;
  int Type;  // 0 deformation, 1 strengths
  std::vector<double> Factors;
  std::vector<std::string> LoadCaseNames;
  CombinedLoadCase* Next = nullptr;  // owned rest of the chain
};

// The combined load cases of the model, read from combined_load_cases.
class CombinedLoadCases {
 public:
  CombinedLoadCases() = default;
  ~CombinedLoadCases();
  CombinedLoadCases(const CombinedLoadCases&) = delete;
  CombinedLoadCases& operator=(const CombinedLoadCases&) = delete;

  // Reads the block; with the spectrum flag every case is doubled into a
  // "+Seismic" and a "-Seismic" case.
  void Read(std::istream& is, bool spectrum);
  // Renames every case to "<name>+Seismic" and appends its "<name>-Seismic"
  // twin; without cases, "Load_Case_1" is created first.
  void AddSeismicTwins();

  int GiveNumCL() const { return Active ? Count : 1; }
  const CombinedLoadCase& GiveCL1(int i) const;
  // Null when inactive (unless evenWhenInactive) or when no case exists.
  const char* GiveName(int i, int evenWhenInactive) const;
  // 1.0 when inactive or for a load without a case name (null).
  double GiveFactor(int i, const char* loadCaseName) const;
  int GiveType(int i) const;

  int Active = 0;
  int Count = 0;
  CombinedLoadCase* First = nullptr;

 private:
  CombinedLoadCase* Append(CombinedLoadCase* c);
};

}  // namespace strakon
