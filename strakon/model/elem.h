#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

namespace strakon {

class Material;
class Mesh;
class Node;
class Units;
template <class T>
class TypedPlex;

// One finite element: its number, its material and its nodes; type, node
// count and Gauss rule come from its mesh.
class Elem {
 public:
  Elem(Mesh* mesh, int32_t nnode) : Nodes(nnode, nullptr), mesh_(mesh) {}
  ~Elem();
  Elem(const Elem&) = delete;
  Elem& operator=(const Elem&) = delete;

  // Reads one element line: number, node numbers looked up in the node
  // list, then an optional material number and properties of its own.
  // 0, with the stream's error state cleared, at the end of the list.
  int Read(std::istream& is, TypedPlex<Node>& nodeList, const Units& units);
  // Writes the element's mesh-file line.
  void Print(std::ostream& os, int renumber, int materialNumberOnly) const;

  // The own material if any, else the listed one of the material number.
  const Material* GiveMaterial(TypedPlex<Material>& materials) const;
  // Completes the own material with the values of the listed one.
  void ComposeMaterial(TypedPlex<Material>& materials);

  Mesh* GiveMesh() const { return mesh_; }
  void SetMesh(Mesh* mesh) { mesh_ = mesh; }
  int32_t GiveNnode() const { return static_cast<int32_t>(Nodes.size()); }
  int32_t GiveNumVertex() const;
  int32_t GiveElemType() const;
  int32_t GiveNumGauss() const;

  int32_t Number = 0;
  int32_t MaterialNumber = 0;
  Material* OwnMaterial = nullptr;
  std::vector<Node*> Nodes;  // null for a number that the node list lacks

 private:
  Mesh* mesh_;
};

}  // namespace strakon
