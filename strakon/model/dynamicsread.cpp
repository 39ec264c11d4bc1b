#include <cstdlib>
#include <istream>
#include <string>

#include "strakon/base/messages.h"
#include "strakon/model/analysiscodes.h"
#include "strakon/model/inputwords.h"
#include "strakon/model/project.h"

namespace strakon {

namespace {

// Block keywords of the input file: a keyword search of the dynamics block
// never passes one of them.
constexpr const char* BlockWords[] = {"mesh",
                                      "materials",
                                      "constraints",
                                      "elem_constraints",
                                      "rotules",
                                      "elem_rotules",
                                      "nodal_point_loads",
                                      "static_load",
                                      "dynamic_loads",
                                      "combined_load_cases",
                                      "units_names",
                                      "nodal_point_mass",
                                      "element_mass",
                                      "table",
                                      "detailed_results"};

// Finds the keyword as a word of its own (any letter case, a trailing ":"
// or "=" allowed), then skips the separators before its value.
void FindKeyword(std::istream& is, const char* keyword)
{
  std::string w;
  while (ReadWord(is, w)) {
    w = Lower(w);
    while (!w.empty() && (w.back() == ':' || w.back() == '='))
      w.pop_back();
    if (w == keyword) {
      SkipValueSeparators(is);
      return;
    }
    for (const char* block : BlockWords)
      if (w == block)
        FatalMessage("can't find word ***", keyword, "*** in input file\n");
  }
  FatalMessage("can't find word ***", keyword, "*** in input file\n");
}

std::string KeywordValue(std::istream& is, const char* keyword)
{
  FindKeyword(is, keyword);
  std::string value;
  ReadWord(is, value);
  return value;
}

double RealValue(std::istream& is, const char* keyword)
{
  return std::atof(KeywordValue(is, keyword).c_str());
}

int32_t IntValue(std::istream& is, const char* keyword)
{
  return std::atoi(KeywordValue(is, keyword).c_str());
}

// The index of the value among the names, compared exactly; a value not
// listed is refused with the accepted ones.
template <std::size_t N>
int32_t NamedValue(std::istream& is, const char* keyword, const char* const (&names)[N])
{
  const std::string value = KeywordValue(is, keyword);
  for (std::size_t i = 0; i < N; ++i)
    if (value == names[i])
      return static_cast<int32_t>(i);
  std::string accepted;
  for (const char* n : names)
    accepted += std::string(accepted.empty() ? "" : ", ") + n;
  FatalMessage("error: ", keyword, " '", value, "' is not one of ", accepted, "\n");
}

// Listed values set the field; any other keeps its default.
template <std::size_t N>
void OptionalValue(std::istream& is, const char* keyword, const char* const (&names)[N], int32_t& field)
{
  const std::string value = KeywordValue(is, keyword);
  for (std::size_t i = 0; i < N; ++i)
    if (value == names[i])
      field = static_cast<int32_t>(i) + (N == 2 ? 0 : 1);
}

constexpr const char* StorageNames[] = {"Lumped", "Consistent"};
constexpr const char* DampingNames[] = {"Modal_Damping", "Rayleigh_Damping"};
constexpr const char* ModalCompression[] = {"1_step/1_DeltaT", "1_step/2_DeltaT", "1_step/3_DeltaT", "1_step/4_DeltaT"};
constexpr const char* DirectCompression[] = {"0%", "50%", "66%", "75%"};
constexpr const char* InitialNames[] = {"None", "Comb._Load_1"};

// Direct integration takes Rayleigh damping only: the word "Modal_Damping",
// and any other word, which leaves the type at its modal default, each end
// the run with their own text.
int32_t DirectIntegrationDamping(std::istream& is)
{
  const std::string value = KeywordValue(is, "damping_type");
  if (value == DampingNames[damping::Modal])
    FatalMessage("error: Only Rayleigh_Damping is allowed for direct integration\n");
  if (value != DampingNames[damping::Rayleigh])
    FatalMessage("error: Only Rayleigh Damping is allowed for Direct Integration.\n");
  return damping::Rayleigh;
}

void RequirePositive(double value, const char* name)
{
  if (!(value > 0.0))
    FatalMessage("error: ", name, " must be greater than 0 (", value, ")\n");
}

}  // namespace

int SkipValueSeparators(std::istream& is)
{
  for (int c = is.peek(); c != std::char_traits<char>::eof(); c = is.peek()) {
    is.get();
    if (c == '#')
      return 1;
    if (c != ' ' && c != '\t' && c != ':' && c != '=' && c != '\n' && c != '\r') {
      is.unget();
      return 0;
    }
  }
  return -1;
}

void Project::ReadDynamics(std::istream& is)
{
  const std::string type = KeywordValue(is, "dynamics_analysis_type");
  if (type == "Modal_Analysis")
    DynamicsType = dynamics::Modal;
  else if (type == "Direct_Integration")
    DynamicsType = dynamics::DirectIntegration;
  else if (type == "Spectrum_Analysis")
    DynamicsType = dynamics::Spectrum;
  else
    FatalMessage("error:Unknown dynamics analysis type");

  if (DynamicsType != dynamics::DirectIntegration) {
    NumModes = IntValue(is, "number_of_modes");
    if (NumModes <= 0)
      FatalMessage("error: number_of_modes must be greater than 0 (", NumModes, ")\n");
  }
  if (DynamicsType != dynamics::Spectrum) {
    DeltaT = RealValue(is, "deltat");
    RequirePositive(DeltaT, "deltat");
    TotalTime = RealValue(is, "total_time");
    if (!(TotalTime >= 0.0))
      FatalMessage("error: total_time must not be negative (", TotalTime, ")\n");
  }
  if (DynamicsType == dynamics::DirectIntegration) {
    NewmarkGamma = RealValue(is, "gamma");
    NewmarkBeta = RealValue(is, "beta");
    RequirePositive(NewmarkBeta, "beta");
  }
  MatrixStorage = NamedValue(is, "matrix_storage", StorageNames);
  DampingType = DynamicsType == dynamics::DirectIntegration ? DirectIntegrationDamping(is)
                                                            : NamedValue(is, "damping_type", DampingNames);
  if (DynamicsType == dynamics::Spectrum && DampingType == damping::Rayleigh)
    FatalMessage("error: Only Modal_Damping is allowed for spectrum analysis\n");
  if (DampingType == damping::Rayleigh) {
    AlphaM = RealValue(is, "alpha_m");
    AlphaK = RealValue(is, "alpha_k");
  } else {
    DampingRatio = RealValue(is, "damping_ratio");
  }

  if (DynamicsType != dynamics::Spectrum) {
    OptionalValue(is, "result_compression", DynamicsType == dynamics::Modal ? ModalCompression : DirectCompression,
                  ResultCompression);
    OptionalValue(is, "intial_conditions", InitialNames, InitialConditions);
    return;
  }

  const std::string spectrum = KeywordValue(is, "spectrum_analysis_type");
  if (spectrum == "User_defined_spectrum") {
    SpectrumType = spectrum::UserTable;
    std::string word;
    ReadWord(is, word);
    if (word != "begin_spectral_table")
      FatalMessage("error: Is necesary to provided the spectral table.\n");
    while (ReadWord(is, word) && word != "end_table") {
      if (SpectralPeriods.size() == 100)
        FatalMessage("error: Is not allowed a number of row greater than 100.\n");
      double value = 0.0;
      is >> value;
      if (!is)
        FatalMessage("error: row ", SpectralPeriods.size() + 1, " of the spectral table has no value\n");
      SpectralPeriods.push_back(std::atof(word.c_str()));
      SpectralValues.push_back(value);
    }
    if (SpectralPeriods.empty())
      FatalMessage("error: Is necesary to provided the spectral table.\n");
    for (std::size_t i = 1; i < SpectralPeriods.size(); ++i)
      if (!(SpectralPeriods[i] > SpectralPeriods[i - 1]))
        FatalMessage("error: the periods of the spectral table must increase (row ", i + 1, ")\n");
    SpectrumJx = RealValue(is, "jx");
    SpectrumJy = RealValue(is, "jy");
    SpectrumJz = RealValue(is, "jz");
  } else if (spectrum == "Seismic_codes") {
    SpectrumType = spectrum::SeismicCode;
    if (KeywordValue(is, "code_type") != "NCSE-94")
      FatalMessage("error: Only  NCSE-94 Seismic codes is only available.\n");
    SpectrumOption = 0;
    RequirePositive(DampingRatio, "damping_ratio");
    DesignAcceleration = RealValue(is, "design_acceleration");
    SpectrumJx = RealValue(is, "jx");
    SpectrumJy = RealValue(is, "jy");
    SpectrumJz = RealValue(is, "jz");
    SpectrumC = RealValue(is, "c");
    SpectrumK = RealValue(is, "k");
    Ductility = RealValue(is, "ductility");
  } else {
    FatalMessage("error: Only Seismic codes and User defined spectrum are allowed like Spectrum Analysis type.\n");
  }
}

}  // namespace strakon
