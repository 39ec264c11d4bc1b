/*
 * Fills the dynamics fields of a Project from the dynamics block of the input. ReadDynamics reads
 * the analysis type first, then asks a DynamicsKeywords object for one keyword after another. The
 * search only moves forward through the shared stream, so the calls must keep the order in which
 * the input gives the keywords. The type decides which keywords are asked for and which order text
 * a failed search prints. A value that fails a check ends the run, while an unlisted compression
 * or initial condition gives a warning and leaves its field as it was.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>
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

// The keyword order that each type of dynamics analysis reads, named when a
// keyword is not found after its predecessor.
constexpr const char* ModalOrder =
    "dynamics_analysis_type, number_of_modes, deltat, total_time, matrix_storage, damping_type, damping_ratio "
    "(Modal_Damping) or alpha_m and alpha_k (Rayleigh_Damping), result_compression, intial_conditions";
// This text must follow the sequence of calls in ReadDynamics, since it is what the user sees when
// a keyword is missing or out of place.
constexpr const char* DirectOrder =
    "dynamics_analysis_type, deltat, total_time, gamma, beta, matrix_storage, damping_type, alpha_m, alpha_k, "
    "result_compression, intial_conditions";
constexpr const char* SpectrumOrder =
    "dynamics_analysis_type, number_of_modes, matrix_storage, damping_type, damping_ratio, "
    "spectrum_analysis_type, then begin_spectral_table ... end_table, jx, jy, jz (User_defined_spectrum) or "
    "code_type, design_acceleration, jx, jy, jz, c, k, ductility (Seismic_codes)";

// The names of a list of values, separated by ", ".
template <std::size_t N>
std::string Listed(const char* const (&names)[N])
{
  // The empty test puts the separator before every name but the first, so the storage names give
  // "Lumped, Consistent".
  std::string listed;
  for (const char* n : names)
    listed += std::string(listed.empty() ? "" : ", ") + n;
  return listed;
}

// The keyword search of the dynamics block: each keyword is looked for
// after the previous one, in the order of the analysis type (once known).
class DynamicsKeywords {
 public:
  explicit DynamicsKeywords(std::istream& is) : is_(is) {}

  // Keeps the pointer and not a copy, so the text must outlive this object; the order constants
  // above do.
  void SetOrder(const char* order) { order_ = order; }
  std::string KeywordValue(const char* keyword);
  // Text that does not start with a number gives 0.0, so a field that may not be zero needs a
  // check by the caller.
  double RealValue(const char* keyword) { return std::atof(KeywordValue(keyword).c_str()); }
  int32_t IntValue(const char* keyword) { return std::atoi(KeywordValue(keyword).c_str()); }
  // The index of the value among the names, compared exactly; a value not
  // listed is refused with the accepted ones.
  template <std::size_t N>
  int32_t NamedValue(const char* keyword, const char* const (&names)[N]);
  // Listed values set the field to their index plus first; any other keeps
  // the field, with a warning.
  template <std::size_t N>
  void OptionalValue(const char* keyword, const char* const (&names)[N], int32_t first, int32_t& field);

 private:
  [[noreturn]] void NotFound(const char* keyword);
  // Finds the keyword as a word of its own (any letter case, a trailing ":"
  // or "=" allowed), then skips the separators before its value.
  void FindKeyword(const char* keyword);

  // The position in this stream is the state of the search: a keyword that has been passed is not
  // found again. ReadDynamics also reads the spectral table directly from the same stream, between
  // two searches.
  std::istream& is_;
  const char* order_ = nullptr;
};

// Ends the run, adding the expected order once SetOrder has been called. The search for the
// analysis type itself comes before that, so its message has no order.
void DynamicsKeywords::NotFound(const char* keyword)
{
  if (order_)
    FatalMessage("can't find word ***", keyword, "*** in input file\n",
                 "The dynamics keywords are read in this order: ", order_, "\n");
  FatalMessage("can't find word ***", keyword, "*** in input file\n");
}

// The keyword must be given in lower case, because the words of the input are lowered before they
// are compared. Other words are passed over, so unknown text between two keywords does no harm,
// but a block word or the end of the input ends the run.
void DynamicsKeywords::FindKeyword(const char* keyword)
{
  std::string w;
  while (ReadWord(is_, w)) {
    w = Lower(w);
    // Strips a run of trailing signs, so "DeltaT:=" becomes "deltat". A lone "=" becomes empty and
    // matches nothing.
    while (!w.empty() && (w.back() == ':' || w.back() == '='))
      w.pop_back();
    if (w == keyword) {
      SkipValueSeparators(is_);
      return;
    }
    // Without this stop, a keyword missing here could be matched by the same word in a later
    // block, and its value taken from there.
    for (const char* block : BlockWords)
      if (w == block)
        NotFound(keyword);
  }
  NotFound(keyword);
}

std::string DynamicsKeywords::KeywordValue(const char* keyword)
{
  FindKeyword(keyword);
  std::string value;
  ReadWord(is_, value);
  return value;
}

// The returned index is what the caller stores, so the order of the names fixes the meaning of the
// field. FatalMessage does not return, hence no return statement after it.
template <std::size_t N>
int32_t DynamicsKeywords::NamedValue(const char* keyword, const char* const (&names)[N])
{
  const std::string value = KeywordValue(keyword);
  for (std::size_t i = 0; i < N; ++i)
    if (value == names[i])
      return static_cast<int32_t>(i);
  FatalMessage("error: ", keyword, " '", value, "' is not one of ", Listed(names), "\n");
}

// The field must already hold a listed value, from first to first + N - 1, because the warning
// uses it to look up the name that is kept.
template <std::size_t N>
void DynamicsKeywords::OptionalValue(const char* keyword, const char* const (&names)[N], int32_t first, int32_t& field)
{
  const std::string value = KeywordValue(keyword);
  for (std::size_t i = 0; i < N; ++i)
    if (value == names[i]) {
      // With first = 1, "50%" at index 1 is stored as 2.
      field = static_cast<int32_t>(i) + first;
      return;
    }
  // Written to standard error as well: the run goes on with the default.
  std::ostringstream text;
  text << "WARNING: " << keyword << " '" << value << "' is not one of " << Listed(names) << ": ignored, "
       << names[field - first] << " is kept\n";
  std::fputs(text.str().c_str(), stderr);
  std::fflush(stderr);
  WarningStream() << text.str();
  TheMessages().FlushWarning();
}

// The position of a name here becomes DynamicsType, which is compared with the dynamics constants
// and picks the order text, so the three must stay in step.
constexpr const char* TypeNames[] = {"Modal_Analysis", "Direct_Integration", "Spectrum_Analysis"};
constexpr const char* StorageNames[] = {"Lumped", "Consistent"};
// Indexed with damping::Modal and damping::Rayleigh below, so the names must stand at those
// positions.
constexpr const char* DampingNames[] = {"Modal_Damping", "Rayleigh_Damping"};
// This list and DirectCompression must have the same length: ReadDynamics chooses between them in
// one conditional expression, and arrays of different lengths would decay to pointers, from which
// N cannot be deduced.
constexpr const char* ModalCompression[] = {"1_step/1_DeltaT", "1_step/2_DeltaT", "1_step/3_DeltaT", "1_step/4_DeltaT"};
constexpr const char* DirectCompression[] = {"0%", "50%", "66%", "75%"};
constexpr const char* InitialNames[] = {"None", "Comb._Load_1"};

// Direct integration takes Rayleigh damping only: the word "Modal_Damping",
// and any other word, which leaves the type at its modal default, each end
// the run with their own text.
int32_t DirectIntegrationDamping(DynamicsKeywords& keywords)
{
  const std::string value = keywords.KeywordValue("damping_type");
  if (value == DampingNames[damping::Modal])
    FatalMessage("error: Only Rayleigh_Damping is allowed for direct integration\n");
  if (value != DampingNames[damping::Rayleigh])
    FatalMessage("error: Only Rayleigh Damping is allowed for Direct Integration.\n");
  return damping::Rayleigh;
}

// The negated test refuses NaN as well as zero and negative values. It also catches text, since
// atof turns "abc" into 0.0.
void RequirePositive(double value, const char* name)
{
  if (!(value > 0.0))
    FatalMessage("error: ", name, " must be greater than 0 (", value, ")\n");
}

}  // namespace

// Skips blanks, line ends, ":" and "=" before a value, which may therefore stand on a later line
// than its keyword. Returns 0 at the first other character, 1 once a "#" has been consumed, and -1
// at the end of the input.
int SkipValueSeparators(std::istream& is)
{
  for (int c = is.peek(); c != std::char_traits<char>::eof(); c = is.peek()) {
    is.get();
    if (c == '#')
      return 1;
    if (c != ' ' && c != '\t' && c != ':' && c != '=' && c != '\n' && c != '\r') {
      // The character belongs to the value, so it goes back for the next read.
      is.unget();
      return 0;
    }
  }
  return -1;
}

void Project::ReadDynamics(std::istream& is)
{
  DynamicsKeywords keywords(is);
  const std::string type = keywords.KeywordValue("dynamics_analysis_type");
  // The elements are compared with a std::string, so this matches the text of the names and not
  // their addresses.
  const auto listed = std::find(std::begin(TypeNames), std::end(TypeNames), type);
  if (listed == std::end(TypeNames))
    FatalMessage("error:Unknown dynamics analysis type '", type, "': it is one of ", Listed(TypeNames),
                 " (letter case counts)\n");
  DynamicsType = static_cast<int32_t>(listed - std::begin(TypeNames));
  constexpr const char* orders[] = {ModalOrder, DirectOrder, SpectrumOrder};
  // From here on a failed search can name the order, as the type is known.
  keywords.SetOrder(orders[DynamicsType]);

  if (DynamicsType != dynamics::DirectIntegration) {
    NumModes = keywords.IntValue("number_of_modes");
    if (NumModes <= 0)
      FatalMessage("error: number_of_modes must be greater than 0 (", NumModes, ")\n");
  }
  if (DynamicsType != dynamics::Spectrum) {
    DeltaT = keywords.RealValue("deltat");
    RequirePositive(DeltaT, "deltat");
    TotalTime = keywords.RealValue("total_time");
    // Zero is accepted here, unlike for deltat; the negated form refuses NaN.
    if (!(TotalTime >= 0.0))
      FatalMessage("error: total_time must not be negative (", TotalTime, ")\n");
  }
  if (DynamicsType == dynamics::DirectIntegration) {
    NewmarkGamma = keywords.RealValue("gamma");
    NewmarkBeta = keywords.RealValue("beta");
    RequirePositive(NewmarkBeta, "beta");
  }
  MatrixStorage = keywords.NamedValue("matrix_storage", StorageNames);
  // Direct integration has its own reader because it accepts one of the two damping names and has
  // a separate message for the other.
  DampingType = DynamicsType == dynamics::DirectIntegration ? DirectIntegrationDamping(keywords)
                                                            : keywords.NamedValue("damping_type", DampingNames);
  if (DynamicsType == dynamics::Spectrum && DampingType == damping::Rayleigh)
    FatalMessage("error: Only Modal_Damping is allowed for spectrum analysis\n");
  if (DampingType == damping::Rayleigh) {
    AlphaM = keywords.RealValue("alpha_m");
    AlphaK = keywords.RealValue("alpha_k");
  } else {
    DampingRatio = keywords.RealValue("damping_ratio");
  }

  // Modal analysis and direct integration end with these two keywords. A spectrum analysis does
  // not look for them and goes on with its spectrum.
  if (DynamicsType != dynamics::Spectrum) {
    keywords.OptionalValue("result_compression", DynamicsType == dynamics::Modal ? ModalCompression : DirectCompression,
                           1, ResultCompression);
    keywords.OptionalValue("intial_conditions", InitialNames, 0, InitialConditions);
    return;
  }

  const std::string spectrum = keywords.KeywordValue("spectrum_analysis_type");
  if (spectrum == "User_defined_spectrum") {
    SpectrumType = spectrum::UserTable;
    std::string word;
    // The table must follow the spectrum type at once: this takes the very next word, with no
    // search, and letter case counts.
    ReadWord(is, word);
    if (word != "begin_spectral_table")
      FatalMessage("error: Is necesary to provided the spectral table.\n");
    // The period is read as a word and not as a number, so that end_table can stand in its place.
    while (ReadWord(is, word) && word != "end_table") {
      // Tested before the row is stored: 100 rows followed by end_table pass, while a further
      // period ends the run.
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
    // Equal periods are refused too. With 0.1, 0.2, 0.2 the test fails at i = 2 and the message
    // names row 3, counted from 1.
    for (std::size_t i = 1; i < SpectralPeriods.size(); ++i)
      if (!(SpectralPeriods[i] > SpectralPeriods[i - 1]))
        FatalMessage("error: the periods of the spectral table must increase (row ", i + 1, ")\n");
    SpectrumJx = keywords.RealValue("jx");
    SpectrumJy = keywords.RealValue("jy");
    SpectrumJz = keywords.RealValue("jz");
  } else if (spectrum == "Seismic_codes") {
    SpectrumType = spectrum::SeismicCode;
    if (keywords.KeywordValue("code_type") != "NCSE-94")
      FatalMessage("error: Only  NCSE-94 Seismic codes is only available.\n");
    SpectrumOption = 0;
    // The ratio was read before the spectrum type was known, so this branch adds its own demand
    // here; the user table does not make it.
    RequirePositive(DampingRatio, "damping_ratio");
    DesignAcceleration = keywords.RealValue("design_acceleration");
    SpectrumJx = keywords.RealValue("jx");
    SpectrumJy = keywords.RealValue("jy");
    SpectrumJz = keywords.RealValue("jz");
    SpectrumC = keywords.RealValue("c");
    SpectrumK = keywords.RealValue("k");
    Ductility = keywords.RealValue("ductility");
  } else {
    FatalMessage("error: Only Seismic codes and User defined spectrum are allowed like Spectrum Analysis type.\n");
  }
}

}  // namespace strakon
