#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "strakon/base/reavec.h"
#include "strakon/base/reavec3.h"
#include "strakon/base/voidplex.h"
#include "strakon/model/analysiscodes.h"
#include "strakon/model/combinedloadcases.h"
#include "strakon/model/loadtype.h"
#include "strakon/model/material.h"
#include "strakon/model/masses.h"
#include "strakon/model/rotules.h"
#include "strakon/model/units.h"
#include "strakon/model/usertables.h"

namespace strakon {

class DetailedResultsNodes;
class Elem;
class Mesh;
class Node;

// Elements around each node: Rows rows of Width slots, row = node number - 1.
struct NodeElemTable {
  int32_t Rows = 0;
  int32_t Width = 0;
  std::vector<Elem*> Slots;

  Elem** Row(int32_t nodeNumber) { return Slots.data() + static_cast<std::size_t>(nodeNumber - 1) * Width; }
};

// The structural model of one analysis run.
class Project {
 public:
  static constexpr int MaxMeshes = 10;

  explicit Project(int32_t chunkSize);
  ~Project();
  Project(const Project&) = delete;
  Project& operator=(const Project&) = delete;

  // Reads the input file; true when DoSmoothingMaterials was given.
  bool Read(std::istream& is);
  void ReadNodalLoads(std::istream& is);
  void ReadDynamicNodalLoads(std::istream& is);

  // The node of the first mesh's node list with that number, or null.
  Node* GiveNode(int32_t number) const;
  // The element of the first mesh, in input order, that holds the number.
  Elem* GiveElem(int32_t number) const;
  // 1 with pair[0] the input number of an input node; 2 with the input
  // numbers of the two corners of a created mid-side node; 0 otherwise.
  int GiveInputNode(int32_t number, int32_t pair[2]) const;
  void CalcNodeElems(int allMeshes);
  // Cases that carry solution vectors: the combined cases, doubled in a
  // spectrum analysis. The analysis set-up sizes the per-case stores by it.
  int GiveNumSolvedCases() const;
  bool IsSpectrumAnalysis() const { return Dynamics == 1 && DynamicsType == dynamics::Spectrum; }

  Units units;

  int32_t ProblemType = 1;
  int32_t DofsPerNode = 6;
  int32_t NumActiveDofs = 6;
  int32_t NumEquations = 0;
  int32_t ConvertTo6Nodes = 0;
  std::string MeshFileName;  // empty when no mesh file is wanted
  std::string ResultFileName;
  int32_t DynamicPhase = 0;
  int32_t UseDkt = 1;

  int32_t Dynamics = 0;  // an input without analysis_type is static
  int32_t DynamicsType = 0;
  DynamicNodeLoadList DynamicNodalLoads;  // first DynamicNodeLoad of each node
  ElementLoadList StaticLoads;            // first LoadType of each loaded element
  ElementLoadList DynamicLoads;           // the same for dynamic element loads
  NodalMassMap NodalMasses;
  ElementMassMap ElementMasses;
  UserTables Tables;
  // The dynamics block.
  int32_t NumModes = 0;
  double DeltaT = 0.0;
  double TotalTime = 0.0;
  double NewmarkGamma = 0.5;
  double NewmarkBeta = 0.25;
  int32_t MatrixStorage = 0;  // 0 lumped, 1 consistent
  int32_t DampingType = 0;    // 0 modal, 1 Rayleigh
  double DampingRatio = 0.0;
  double AlphaM = 0.0;
  double AlphaK = 0.0;
  int32_t ResultCompression = 1;
  int32_t InitialConditions = 0;  // 1: the displacements of combined load case 1
  int32_t SpectrumType = 0;       // 0 seismic code, 1 user table
  int32_t SpectrumOption = 0;
  double DesignAcceleration = 0.0;
  double SpectrumC = 0.0;
  double SpectrumK = 0.0;
  double Ductility = 0.0;
  double SpectrumJx = 0.0;
  double SpectrumJy = 0.0;
  double SpectrumJz = 0.0;
  std::vector<double> SpectralPeriods;
  std::vector<double> SpectralValues;

  int32_t MainStresses = 0;
  int32_t GiveResultsStresses = 0;
  int32_t OutputBeamsMaximums = -1;
  int32_t BinaryResults = 1;

  int32_t NumInputNodes = 0;
  int32_t NumNodes = 0;
  int32_t NumSplitNodes = 0;
  int32_t NumElems[MaxMeshes] = {};
  int32_t NumMeshes = 0;
  std::array<std::unique_ptr<Mesh>, MaxMeshes> Meshes;
  MaterialList Materials;  // Material records by number
  RotulesReader Rotules;   // the hinges, cleared once the equations are numbered

  int32_t SolverType = 0;
  double Tolerance1 = -1.0;
  double Tolerance2 = -1.0;
  int32_t MaxIterations = 0;
  ReaVec3 GravityDirection;
  int32_t NumOfDivisions = 20;
  double CoplanarityAngle = 1e-7;
  std::unique_ptr<NodeElemTable> NodeElems;
  int32_t Smoothing = -1;
  double SmoothingAngle = -1.0;
  int32_t ConsiderPDelta = 0;

  int32_t CurrentCase = 0;
  ::strakon::CombinedLoadCases CombinedLoadCases;
  // Per solved case (index = case number, slot 0 unused), sized by the
  // analysis set-up to GiveNumSolvedCases() + 1 entries.
  std::vector<ReaVec> CaseDisplacements;
  std::vector<ReaVec> CaseDynamicVectors;
  // The nodes of the detailed_results blocks; null without one.
  std::unique_ptr<DetailedResultsNodes> DetailedResults;

 private:
  void ReadHeader(std::istream& is);
  void ReadAnalysisType(std::istream& is);
  void ReadDynamics(std::istream& is);
  void ReadMesh(std::istream& is);
  bool ReadOption(std::istream& is, const std::string& word);
  void ReadOptionValue(std::istream& is, const std::string& keyword, const std::string& value);
  void ReadSolver(std::istream& is, const std::string& value);
  void ReadElementLoads(std::istream& is, const std::string& keyword, bool dynamic);
  void ReadBlock(std::istream& is, const std::string& word);
  void ReadNodeRotules(std::istream& is);
  void ReadMaterials(std::istream& is);
  void CheckModel();
};

std::ostream& operator<<(std::ostream& os, const Project& p);

}  // namespace strakon
