#pragma once

#include <cstdint>
#include <vector>

#include "strakon/base/reavec.h"

namespace strakon {

class Assambler;
class Elem;
class Node;
class TemperatureLT;

// Values received from the flow solver: one message per combined load case
// that needs them. StepTimes keeps the time of every message of the run;
// the nodal values (value k - 1 for node k) last for one case.
struct VarizorEuffer {
  int32_t StepCount = 0;
  std::vector<double> StepTimes;
  int32_t NumValues = 0;
  std::vector<double> NodalValues;
  // The nodal values received for each combined load case (by case
  // number), which the dynamic phase of the run uses again.
  std::vector<std::vector<double>> CaseValues;
};

// The program's one buffer.
VarizorEuffer& TheVarizorEuffer();
// Forgets the nodal values, at the start of every combined load case.
void ClearFluvaneValues();
// Keeps the nodal values held now as those of case c.
void KeepFluvaneValues(int c);
// Holds the values kept for case c again, so that a later phase of the run
// reads no second message for the case; none kept: forgets the values, and
// the case's first need retrieves a message.
void RestoreFluvaneValues(int c);
// Reads the nodal strains of the current case from the coupling connection
// when none are held: messages of another kind than 2 are read, noted in
// the information file and skipped. Blocks until the message arrives.
void RetrieveFluvaneValues();
// At the end of a coupled run: reads and confirms every message that the
// flow solver still sends, noting each as skipped, until it closes the
// connection, so that its sends complete.
void ReadFluvaneUntilClosed();
// The received value of the node numbered n, retrieved first when needed.
double GiveFluvaneValue(int32_t n);
// The step of a result block whose case selects received time n: that
// time, 1.0 for a negative one, 0.0 for an n outside the received times.
double GiveFluvaneStepTime(long n);

// The thermal strain of a node of the load's element (times Factor).
double GiveTemperatureStrain(const TemperatureLT& load, const Node& node);
// Axial force E A times the strain of a beam temperature load (without
// Factor); 0 for strains received from the flow solver.
double GiveTemperatureAxialForce(const TemperatureLT& load, const Elem& elem);
// Adds the thermal strains (1, 1, 1, 0, 0, 0) e of a solid to its Gauss
// points: one point with a strain of the load's own, else the nodal strains
// interpolated by the shape functions. Gives 1; fatal for other elements.
int AddTemperatureInitialStrains(const TemperatureLT& load, const Elem& elem, std::vector<ReaVec>& strains);
// Nodal forces of a temperature load on a solid: node i receives the
// integral of B_i^T D (e m), e the strain that AddTemperatureInitialStrains
// gives at each Gauss point.
void AddTemperatureLoadSolid(const TemperatureLT& load, const Elem& elem, ReaVec& rhs, Assambler& assambler);

}  // namespace strakon
