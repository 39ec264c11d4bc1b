/*
 * Sets up the solid domain on top of the fluid one, with its own collection names, and finds its
 * density and conductivities by name.
 */
#include "fluvane/domain/soliddomain.h"

namespace fluvane {

// The base gets a fixed 0 as its last argument, so read has no effect on what it does.
SolidDomain::SolidDomain(Plex<Node>* geometryNodes, Input* input, IntVec* localToGlobal, IntVec* globalToLocal,
                         int domainNumber, int read)
    : FluidDomain(geometryNodes, input, localToGlobal, globalToLocal, domainNumber, 0)
{
  FluidMeshes.SetName("Solid Meshes");
  PhiProblems.SetName("Solid User Defined (Phi) Problems");
  SpeciesProblems.SetName("Solid Species Advection Problems");
  if (read && input)
    FatalError("SolidDomain: not implemented yet");
}

ReaVec* SolidDomain::GiveVariable(const std::string& name)
{
  return FindVariable(name, {{"SDn", &SDn}},
                      {{"Kxx", &Kxx}, {"Kxy", &Kxy}, {"Kyy", &Kyy}, {"Kxz", &Kxz}, {"Kyz", &Kyz}, {"Kzz", &Kzz}},
                      false);
}

}  // namespace fluvane
