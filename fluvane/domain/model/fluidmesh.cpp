/*
 * Reads the element sets of fluid and solid domains and serves their property functions and
 * coefficients. A constructor takes the set's name from the current input line, then ReadBlocks
 * fills parallel function lists, one entry per species or variable, and the table of physical
 * properties. Later calls evaluate those functions at the set's nodes, writing into vectors
 * indexed by the domain's node numbers. SolidMesh reuses the reading code and some lists of
 * FluidMesh, and adds the elastic and strain matrices.
 */
#include "fluvane/domain/model/fluidmesh.h"

#include <strings.h>

#include <algorithm>

#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"
#include "fluvane/input/keywords.h"
#include "fluvane/input/units.h"
#include "ground/base/error.h"
#include "ground/linalg/matrix.h"

namespace fluvane {

std::string MakeSetName(const std::string& base, int number)
{
  // For example, base "Fluid Element Set" and number 3 give "Fluid Element Set_3".
  return base + "_" + std::to_string(number);
}

FluidMesh::FluidMesh(FluidDomain* domain, int number, Input& input, int defaultType, int defaultNnode,
                     int numberingIndex, int read)
    : Mesh(number, 100, 100, input, defaultType, defaultNnode),
      domain_(domain),
      numberingIndex_(numberingIndex),
      properties_(46, nullptr, domain)
{
  // With read zero the set stays unnamed and its lists empty. SolidMesh relies on this to read its
  // own keywords from the same input.
  if (!read)
    return;
  // The name must be taken before ReadBlocks, which moves the input past this line and uses the
  // name for the property functions.
  name_ = input.HasWord("Name") ? input.GiveWord("Name") : MakeSetName("Fluid Element Set", number);
  if (input.HasWord("Density"))
    FatalError("Old fashioned Fluvane format data file found");
  using magnitude::Phi_F1, magnitude::Phi_F2, magnitude::Phi_F3, magnitude::Spc_F2, magnitude::Spc_F3,
      magnitude::Spc_F5, magnitude::Undimensional;
  // The list passed after each group of words is the one whose length numbers the species or
  // variables; it must belong to a word read in two dimensions too.
  ReadBlocks(input,
             {{"F1", &spcF1_, Undimensional, false},
              {"F2", &spcF2_, Spc_F2, false},
              {"F3", &spcF3_, Spc_F3, false},
              {"F4", &spcF4_, Spc_F3, false},
              {"F5", &spcF5_, Spc_F5, false}},
             spcF1_,
             {{"F1t", &phiF1t_, Phi_F1, false},
              {"F1c", &phiF1c_, Phi_F1, false},
              {"F2", &phiF2_, Phi_F2, false},
              {"F3", &phiF3_, Phi_F3, false},
              {"F4", &phiF4_, Phi_F3, false}},
             phiF1t_);
  // Asked only after ReadBlocks has filled the table. It is a warning, so the run goes on with the
  // varying density.
  if (domain_->EquationFlags[equation::Compressibility] == 0 && !properties_.IsConstant(unknown::Density))
    Warning(2, "Variable density found in set ", name_, " running uncompressible problem.");
}

// Both coefficient blocks are optional but must come in this order, species first, while the
// physical properties card is required. Each block line describes one species or variable and must
// give every keyword that applies.
void FluidMesh::ReadBlocks(Input& input, std::initializer_list<PropertyWord> species,
                           const Plex<FluidFunction>& speciesFirst, std::initializer_list<PropertyWord> variables,
                           const Plex<FluidFunction>& variablesFirst)
{
  const bool threeDimensional = StateOf(domain_).spaceDimension == 3;
  const auto block = [&](const char* open, const char* close, std::initializer_list<PropertyWord> words,
                         const Plex<FluidFunction>& first, auto add) {
    input.NextLine();
    if (!input.HasWord(open)) {
      // The line belongs to whatever follows, so it is put back for the next block or card to
      // read.
      input.BackLine();
      return;
    }
    for (input.NextLine(); !input.HasWord(close); input.NextLine()) {
      for (const PropertyWord& w : words) {
        // Words with a z component are skipped in two dimensions, and their lists stay empty.
        if (w.threeDimensional && !threeDimensional)
          continue;
        // Each list grows by one per line, so the same position in the lists belongs to the same
        // species or variable.
        w.functions->Append(GiveFluidFunction(input, w.word, domain_, w.magnitude, nullptr, nullptr));
      }
      add(first.Count());
    }
  };
  input.ClearLineWarning();
  block("SpeciesProperties", "EndSpeciesProperties", species, speciesFirst, [&](int k) {
    // Sets share the domain's problems, so a problem is added only when this set goes beyond the
    // last one. If an earlier set gave two species, the first two lines here add nothing and a
    // third adds problem 3.
    if (domain_->SpeciesProblems.Last() < k)
      domain_->AddSpeciesProblem(k);
  });
  block("VariablesProperties", "EndVariablesProperties", variables, variablesFirst, [&](int k) {
    if (domain_->PhiProblems.Last() < k)
      domain_->AddPhiProblem(k);
  });
  input.ExpectCard("PhysicalPropertiesFunctions");
  properties_.ReadVariableFunctions(input, "EndPhysicalPropertiesFunctions", name_);
}

void FluidMesh::EvaluateFunction(FluidFunction* function, ReaVec& vector)
{
  // A null function leaves the vector as it was, so the caller's earlier values remain.
  if (!function)
    return;
  int cursor = 0;
  while (const Node* node = nodes_.Next(cursor)) {
    // The same number selects the node for evaluation and the entry to write, so the vector must
    // reach the set's highest node number. Entries of nodes outside the set keep their values; a
    // node shared by sets holds the last one written.
    const int n = node->number[numberingIndex_];
    vector[static_cast<std::uint32_t>(n)] = function->EvaluateFluid(n);
  }
}

void FluidMesh::EvaluateProperty(int code, ReaVec& vector)
{
  EvaluateFunction(properties_.GiveFluidFunction(code), vector);
}

void FluidMesh::Initialise()
{
  // Finds the box around the set's nodes. The first node sets both corners, so old values do not
  // count, and a missing coordinate is taken as 0. Nodes (0,0) and (1,1) give corners (0,0,0) and
  // (1,1,0). With no nodes the corners are unchanged.
  int cursor = 0;
  bool first = true;
  while (const Node* node = nodes_.Next(cursor)) {
    for (std::uint32_t c = 1; c <= 3; ++c) {
      const double x = c <= node->Length() ? (*node)[c] : 0.0;
      maxCorner_[c] = first ? x : std::max(maxCorner_[c], x);
      minCorner_[c] = first ? x : std::min(minCorner_[c], x);
    }
    first = false;
  }
}

void FluidMesh::GatherNodalValues(const ReaVec& field)
{
  // The values are packed in the set's node order, not by domain number: if the nodes come as 1,
  // 3, 4, the third entry is field[4].
  nodalValues_.Resize(static_cast<std::uint32_t>(nodes_.Count()));
  std::uint32_t k = 0;
  int cursor = 0;
  while (const Node* node = nodes_.Next(cursor))
    nodalValues_[++k] = field[static_cast<std::uint32_t>(node->number[numberingIndex_])];
}

std::string FluidMesh::GiveName() const
{
  return name_.empty() ? ClassName() : name_;
}

int FluidMesh::IsKindOf(const std::string& name) const
{
  // The class name matches without regard to case; other names are left to the base class.
  return strcasecmp(name.c_str(), ClassName().c_str()) == 0 ? 1 : Mesh::IsKindOf(name);
}

std::ostream& FluidMesh::Print(std::ostream& stream) const
{
  return PrintAs(stream, "\nFluidMesh ");
}

// The base gets read = 0, since its constructor would otherwise consume the fluid keywords. The
// analysis type, 4 in three dimensions and 1 otherwise, decides the matrix sizes below.
SolidMesh::SolidMesh(FluidDomain* domain, int number, Input& input, int defaultType, int defaultNnode,
                     int numberingIndex, int read)
    : FluidMesh(domain, number, input, defaultType, defaultNnode, numberingIndex, 0),
      analysisType_(StateOf(domain_).spaceDimension == 3 ? 4 : 1)
{
  if (!read)
    return;
  name_ = input.HasWord("Name") ? input.GiveWord("Name") : MakeSetName("Solid Element Set", number);
  if (input.HasWord("Density") || input.HasWord("Thermal_Conductivity"))
    FatalError("Old fashioned Fluvane format data file found");
  using magnitude::Phi_F1, magnitude::Phi_F2, magnitude::Phi_F3, magnitude::Spc_F2, magnitude::Spc_F3,
      magnitude::Undimensional;
  // F3 and F4 go into the lists inherited from FluidMesh, while the other coefficients have lists
  // of their own.
  ReadBlocks(input,
             {{"F1", &spcF1s_, Undimensional, false},
              {"F2xx", &spcF2xx_, Spc_F2, false},
              {"F2xy", &spcF2xy_, Spc_F2, false},
              {"F2yy", &spcF2yy_, Spc_F2, false},
              {"F3", &spcF3_, Spc_F3, false},
              {"F4", &spcF4_, Spc_F3, false},
              {"F2xz", &spcF2xz_, Spc_F2, true},
              {"F2yz", &spcF2yz_, Spc_F2, true},
              {"F2zz", &spcF2zz_, Spc_F2, true}},
             spcF1s_,
             {{"F1", &phiF1_, Phi_F1, false},
              {"F2xx", &phiF2xx_, Phi_F2, false},
              {"F2xy", &phiF2xy_, Phi_F2, false},
              {"F2yy", &phiF2yy_, Phi_F2, false},
              {"F3", &phiF3_, Phi_F3, false},
              {"F4", &phiF4_, Phi_F3, false},
              {"F2xz", &phiF2xz_, Phi_F2, true},
              {"F2yz", &phiF2yz_, Phi_F2, true},
              {"F2zz", &phiF2zz_, Phi_F2, true}},
             phiF1_);
}

std::ostream& SolidMesh::Print(std::ostream& stream) const
{
  return PrintAs(stream, "\nSolidMesh ");
}

// Isotropic elasticity with fixed constants: the full 6 by 6 law in three dimensions, plane stress
// otherwise. The three-dimensional factor divides by 1 - 2*nu, so nu must stay below 0.5.
void SolidMesh::GiveElasticMatrix(Matrix& d) const
{
  constexpr double e = 1e10, nu = 0.3;
  if (analysisType_ == 4) {
    d.Resize(6, 6);
    d = 0.0;
    const double f = e / ((1 + nu) * (1 - 2 * nu));
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j)
        d(i, j) = i == j ? f * (1 - nu) : f * nu;
      // The shear term is 1e10/2.6, about 3.85e9, and applies to the full shear angle, the sum of
      // two derivatives.
      d(i + 3, i + 3) = e / (2 * (1 + nu));
    }
    return;
  }
  d.Resize(3, 3);
  d = 0.0;
  d(1, 1) = d(2, 2) = e / (1 - nu * nu);
  d(1, 2) = d(2, 1) = nu * e / (1 - nu * nu);
  d(3, 3) = e / (2 * (1 + nu));
}

void SolidMesh::GiveStrainMatrix(Matrix& b, const Matrix& g) const
{
  const int n = g.Columns();
  const bool three = analysisType_ == 4;
  // The matrix is sized only when empty, so one reused between calls must already fit the same
  // node count and dimension.
  if (b.IsEmpty())
    b.Resize(three ? 6 : 3, (three ? 3 : 2) * n);
  b = 0.0;
  for (int j = 1; j <= n; ++j) {
    if (three) {
      // Each node takes three columns, so node 2 starts at column 4. Rows 1 to 3 are the normal
      // strains and rows 4 to 6 the shears xy, xz and yz.
      const int c = 3 * j - 2;
      b(1, c) = g(1, j);
      b(2, c + 1) = g(2, j);
      b(3, c + 2) = g(3, j);
      b(4, c) = g(2, j), b(4, c + 1) = g(1, j);
      b(5, c) = g(3, j), b(5, c + 2) = g(1, j);
      b(6, c + 1) = g(3, j), b(6, c + 2) = g(2, j);
    } else {
      // Two columns per node here, so node 2 starts at column 3; the third row is the shear xy.
      const int c = 2 * j - 1;
      b(1, c) = g(1, j);
      b(2, c + 1) = g(2, j);
      b(3, c) = g(2, j), b(3, c + 1) = g(1, j);
    }
  }
}

}  // namespace fluvane

namespace fluvane {

const FluidFunctionList* FluidMesh::GiveCoefficients(bool species, Coefficient role) const
{
  // F1t and F1c share one list for species but have separate ones for variables. The pointers
  // refer to members of the set, so they last as long as it does. Null means the role does not
  // exist here, as with F5 for a variable, which differs from an empty list.
  switch (role) {
    case Coefficient::F1t:
      return species ? &spcF1_ : &phiF1t_;
    case Coefficient::F1c:
      return species ? &spcF1_ : &phiF1c_;
    case Coefficient::F2:
      return species ? &spcF2_ : &phiF2_;
    case Coefficient::F3:
      return species ? &spcF3_ : &phiF3_;
    case Coefficient::F4:
      return species ? &spcF4_ : &phiF4_;
    case Coefficient::F5:
      return species ? &spcF5_ : nullptr;
    default:
      return nullptr;
  }
}

const FluidFunctionList* SolidMesh::GiveCoefficients(bool species, Coefficient role) const
{
  switch (role) {
    case Coefficient::F1:
      return species ? &spcF1s_ : &phiF1_;
    case Coefficient::F2xx:
      return species ? &spcF2xx_ : &phiF2xx_;
    case Coefficient::F2xy:
      return species ? &spcF2xy_ : &phiF2xy_;
    case Coefficient::F2yy:
      return species ? &spcF2yy_ : &phiF2yy_;
    case Coefficient::F2xz:
      return species ? &spcF2xz_ : &phiF2xz_;
    case Coefficient::F2yz:
      return species ? &spcF2yz_ : &phiF2yz_;
    case Coefficient::F2zz:
      return species ? &spcF2zz_ : &phiF2zz_;
    case Coefficient::F3:
    case Coefficient::F4:
      // These two were read into the inherited lists, so the base class answers for them. The
      // roles F1t, F1c, F2 and F5 give null for a solid.
      return FluidMesh::GiveCoefficients(species, role);
    default:
      return nullptr;
  }
}

}  // namespace fluvane
