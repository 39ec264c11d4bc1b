// The domain block of the restart file.
#include <cstdint>
#include <ostream>
#include <set>
#include <string>

#include "fluvane/domain/model/bodymesh.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/freesmesh.h"
#include "fluvane/domain/model/mbodymesh.h"
#include "fluvane/input/input.h"
#include "fluvane/input/number.h"
#include "ground/base/error.h"

namespace fluvane {

namespace {

constexpr const char* kWrongData = "Wrong data found in Restart file. Cannot restart.";
// A moving body's motion state, tagged with the body's place among the
// domain's bodies.
constexpr const char* kMotionTag = "_Motion_";
// Every digit of a double: a restarted body continues where it stood.
constexpr int kMotionDigits = 16;

// One row serves both writer and reader through member pointers. A row needs both a previous tag
// and a previous vector or neither, because the reader follows the pointer as soon as the tag
// matches.
struct Record {
  const char* tag;
  const char* previousTag;  // read only; null when none
  ReaVec FluidDomain::*current;
  ReaVec FluidDomain::*previous;
};

// The domain vectors in writing order.
constexpr Record kRecords[] = {
    {"_VeltX_", "_VtdtX_", &FluidDomain::Vx, &FluidDomain::Vx_},
    {"_VeltY_", "_VtdtY_", &FluidDomain::Vy, &FluidDomain::Vy_},
    {"_VeltZ_", "_VtdtZ_", &FluidDomain::Vz, &FluidDomain::Vz_},
    {"_Prest_", "_P_tdt_", &FluidDomain::Pr, &FluidDomain::Prc},
    {"_Tempt_", "_Tmtdt_", &FluidDomain::Tm, &FluidDomain::Tm_},
    {"_ViscT_", nullptr, &FluidDomain::Vt, nullptr},
    {"_VT_t_", "_VTtdt_", &FluidDomain::Vc, &FluidDomain::Vc_},
    {"_KEn_t_", "_KEtdt_", &FluidDomain::KE, &FluidDomain::KE_},
    {"_Eps_t_", "_Eptdt_", &FluidDomain::EP, &FluidDomain::EP_},
    {"_Ome_t_", "_Omtdt_", &FluidDomain::OM, &FluidDomain::OM_},
    {"_KT_t_", "_KTtdt_", &FluidDomain::KT, &FluidDomain::KT_},
    {"_Ene_t_", "_Entdt_", &FluidDomain::EN, &FluidDomain::EN_},
    {"_Pse_t_", "_Pstdt_", &FluidDomain::Ps, &FluidDomain::Ps_},
    {"_MestX_", nullptr, &FluidDomain::Mx, nullptr},
    {"_MestY_", nullptr, &FluidDomain::My, nullptr},
    {"_MestZ_", nullptr, &FluidDomain::Mz, nullptr},
    {"_MaccX_", nullptr, &FluidDomain::Mx_, nullptr},
    {"_MaccY_", nullptr, &FluidDomain::My_, nullptr},
    {"_MaccZ_", nullptr, &FluidDomain::Mz_, nullptr},
};

// The Phi and species problem records: tag of the values and of the
// previous values, problem kind of GiveProblemValues.
struct ProblemRecord {
  const char* tag;
  const char* previousTag;
  int species;
};

// The last number also selects the list whose Last() bounds the writing loop: 0 for PhiProblems, 1
// for SpeciesProblems.
constexpr ProblemRecord kProblemRecords[] = {{"_Phi_t_", "_Phtdt_", 0}, {"_Con_t_", "_Cntdt_", 1}};

void ReadVector(Input& input, ReaVec& v, int mode)
{
  if (input.GetAsciiReaVec(v, mode) != 0)
    FatalError(kWrongData);
}

}  // namespace

// Writes the records between the block name and its End line, current values only; the
// previous-value tags are still understood on reading. Empty vectors get no record. Tags and
// numbering must stay in step with ReadRestartRecord.
void FluidDomain::WriteRestart(std::ostream& stream, const char* block)
{
  stream << block << ";\n";
  for (const Record& r : kRecords)
    if ((this->*r.current).Length() > 0)
      (this->*r.current).WriteAscii(stream, r.tag, 9);
  for (const ProblemRecord& r : kProblemRecords) {
    const int last = r.species ? SpeciesProblems.Last() : PhiProblems.Last();
    // Numbers without values are skipped but not closed up: if only problems 1 and 3 have values,
    // the tags carry 1 and 3, and the reader finds the same problems again.
    for (int k = 1; k <= last; ++k)
      if (ReaVec* values = GiveProblemValues(r.species, k, 0)) {
        const std::string tag = std::string(r.tag) + " " + std::to_string(k);
        values->WriteAscii(stream, tag.c_str(), 7);
      }
  }
  if (EquationFlags[equation::MeshDeformation] != 0) {
    int cursor = 0, position = 0;
    while (BodyMesh* body = NextBodyMesh(cursor)) {
      // Counts every body, moving or not, as the reader does. With a fixed body followed by two
      // moving ones the tags carry 2 and 3.
      ++position;
      if (auto* moving = dynamic_cast<MBodyMesh*>(body)) {
        const std::string tag = std::string(kMotionTag) + " " + std::to_string(position);
        moving->GiveMotionState().WriteAscii(stream, tag.c_str(), kMotionDigits);
      }
    }
  }
  if (EquationFlags[equation::Transpiration] != 0) {
    int cursor = 0, position = 0;
    while (Mesh* set = NextFreeSurfaceMesh(cursor)) {
      // The tag and number are written by hand here, so the vector itself gets an empty tag.
      stream << "_Beta_t_ " << ++position << '\t';
      static_cast<FreeSMesh*>(set)->GiveElevationVector().WriteAscii(stream, "", 9);
    }
  }
  stream << "End" << block << ";\n";
}

// Takes records in any order up to the End line, then brings the bodies in line. That second part
// has to wait for the whole block, since only then is it known which bodies had a motion record.
void FluidDomain::ReadRestart(Input& input, const char* block)
{
  input.ExpectCard(block);
  const std::string end = std::string("End") + block;
  std::set<int> restored;  // the places of the bodies whose motion was read
  for (input.NextLine(); !input.HasWord(end); input.NextLine())
    ReadRestartRecord(input, input.GiveFirstWord(), restored);
  if (EquationFlags[equation::MeshDeformation] == 0)
    return;
  RestoreMeshDeformation();
  int cursor = 0, position = 0;
  while (BodyMesh* body = NextBodyMesh(cursor)) {
    // The position advances in the test itself, so restored bodies are counted too and the numbers
    // keep matching those in the file.
    if (restored.count(++position) != 0)
      continue;
    if (body->IsKindOf("MBodyMesh"))
      Warning(0, "The restart file holds no motion of the moving body ", body->GiveName(),
              ": its motion restarts from its displacement functions.");
    // Reached by every body without a motion record; only the moving ones are warned about, as the
    // others never have one.
    body->GivenDisplacement();
  }
}

// Finds the reader for one record by its tag: the domain vectors first, then the problems, body
// motions and wave elevations. A new kind of record needs a branch here, or its tag ends in the
// fatal error at the bottom.
void FluidDomain::ReadRestartRecord(Input& input, const std::string& tag, std::set<int>& restored)
{
  for (const Record& r : kRecords) {
    const bool current = SameWord(tag, r.tag);
    if (!current && !(r.previousTag && SameWord(tag, r.previousTag)))
      continue;
    ReadVector(input, this->*(current ? r.current : r.previous), -1);
    // The current pressure also becomes PrFixed at nodes where the pressure is free; nodes with a
    // fixed pressure keep their prescribed value. The loop stops at the shorter of the two
    // vectors.
    if (current && r.current == &FluidDomain::Pr)
      for (int i = 1; i <= static_cast<int>(Pr.Length()) && i <= static_cast<int>(PrFixed.Length()); ++i)
        if (!FixedPr.Test(i))
          PrFixed[static_cast<std::uint32_t>(i)] = Pr[static_cast<std::uint32_t>(i)];
    return;
  }
  for (const ProblemRecord& r : kProblemRecords) {
    const bool current = SameWord(tag, r.tag);
    if (!current && !SameWord(tag, r.previousTag))
      continue;
    // The number follows the tag on the card and must be taken before the values are read.
    const int index = input.GiveInt(tag);
    ReaVec* values = GiveProblemValues(r.species, index, current ? 0 : 1);
    if (!values)
      FatalError("Restart data error. Wrong Species ID ", index, ".");
    ReadVector(input, *values, 0);
    // The previous values start equal to the current ones, because the writer stores no previous
    // record. One that follows in the file replaces this copy, while one that came earlier is
    // overwritten by it.
    if (current)
      *GiveProblemValues(r.species, index, 1) = *values;
    return;
  }
  if (SameWord(tag, kMotionTag)) {
    const int index = input.GiveInt(tag);
    int cursor = 0, position = 0;
    BodyMesh* body = nullptr;
    // Walks to the body at place index. Asking for 5 among 3 bodies leaves body null at the fourth
    // step, and the check below then reports the number, as it does for a body that is not a
    // moving one.
    while (position < index && (body = NextBodyMesh(cursor)))
      ++position;
    auto* moving = index >= 1 ? dynamic_cast<MBodyMesh*>(body) : nullptr;
    if (!moving)
      FatalError("Restart data error. Wrong moving body ID ", index, ".");
    ReaVec state;
    ReadVector(input, state, 1);
    moving->TakeMotionState(state);
    // Keeps ReadRestart from applying GivenDisplacement to this body.
    restored.insert(index);
    return;
  }
  if (SameWord(tag, "_Beta_t_")) {
    const int index = input.GiveInt(tag);
    int cursor = 0, position = 0;
    Mesh* set = nullptr;
    while (position < index && (set = NextFreeSurfaceMesh(cursor)))
      ++position;
    if (index < 1 || !set)
      FatalError("Restart data error. Wrong vector ID for Wave Elevation.");
    // The record is accepted with Transpiration off as well; only the read mode differs.
    ReadVector(input, static_cast<FreeSMesh*>(set)->GiveElevationVector(),
               EquationFlags[equation::Transpiration] != 0 ? 1 : -1);
    return;
  }
  FatalError("FluidDomain::ReadRestart Command ", tag, " unknown");
}

}  // namespace fluvane
