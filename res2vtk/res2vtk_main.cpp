// res2vtk: the mesh and results of a run as VTK XML files for ParaView.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "postfile/binaryreader.h"
#include "res2vtk/conversion.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: res2vtk RESULTS [MESH] OUTDIR\n"
    "       res2vtk MESH OUTDIR\n"
    "\n"
    "Converts a fluvane or strakon result file (text, compressed text or binary)\n"
    "with its mesh into VTK XML unstructured grids for ParaView: one .vtu per\n"
    "step, load case or vibration mode, and one .pvd collection per analysis\n"
    "name (load case, modes, steps of a run), in OUTDIR; a mesh file alone\n"
    "becomes one .vtu.\n"
    "\n"
    "MESH is the mesh file; without it the mesh comes from RESULTS itself, or\n"
    "from RESULTS with \".res\" replaced by \".msh\" (strakon -p) or by \".out.msh\"\n"
    "(fluvane -name X.dat -tool Write_Mesh). Nodal results become point data;\n"
    "Gauss-point results become cell data, the mean of each element's points.\n";

// The path without its ".res" or ".msh".
std::string Stem(const std::string& path)
{
  for (const std::string tail : {".res", ".msh"})
    if (path.size() > tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0)
      return path.substr(0, path.size() - tail.size());
  return path;
}

// The mesh file beside the results, or "" when there is none.
std::string MeshBeside(const std::string& results)
{
  for (const char* extension : {".msh", ".out.msh"}) {
    const std::string candidate = Stem(results) + extension;
    if (fs::is_regular_file(candidate))
      return candidate;
  }
  return "";
}

int Run(const std::vector<std::string>& args)
{
  const std::string& results = args[0];
  const std::string& outdir = args.back();
  const postfile::BinaryPostData data = postfile::ReadPostFile(results);
  std::vector<postfile::BinaryMesh> meshes = data.meshes;
  std::string mesh_file = args.size() == 3 ? args[1] : "";
  if (mesh_file.empty() && meshes.empty()) {
    mesh_file = MeshBeside(results);
    if (mesh_file.empty()) {
      std::fprintf(stderr,
                   "res2vtk: %s holds no mesh and no %s.msh or %s.out.msh lies beside it: give the mesh file "
                   "(strakon writes it with -p, fluvane with -name <data file> -tool Write_Mesh)\n",
                   results.c_str(), Stem(results).c_str(), Stem(results).c_str());
      return 1;
    }
  }
  if (!mesh_file.empty()) {
    postfile::BinaryPostData mesh_data = postfile::ReadPostFile(mesh_file);
    meshes.insert(meshes.end(), mesh_data.meshes.begin(), mesh_data.meshes.end());
  }
  const res2vtk::MeshGrid mesh(meshes);
  fs::create_directories(outdir);
  for (const std::string& file : res2vtk::Convert(mesh, data, outdir, fs::path(Stem(results)).filename().string()))
    std::printf("%s\n", file.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv)
{
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() < 2 || args.size() > 3) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  try {
    return Run(args);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "res2vtk: %s\n", error.what());
    return 1;
  }
}
