// res2vtk: the mesh and results of a run as VTK XML files for ParaView.

#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "ground/base/caselock.h"
#include "postfile/binaryreader.h"
#include "res2vtk/conversion.h"
#include "res2vtk/resultsfile.h"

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
  // Only one ending is removed, so "a.res.msh" gives "a.res". A path that is nothing but the
  // ending stays whole, as the stem would be empty.
  for (const std::string tail : {".res", ".msh"})
    if (path.size() > tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0)
      return path.substr(0, path.size() - tail.size());
  return path;
}

// The mesh file beside the results, or "" when there is none.
std::string MeshBeside(const std::string& results)
{
  // For "run.res" this tries "run.msh" and then "run.out.msh"; the first regular file wins. Other
  // names get the extension appended to the whole path.
  for (const char* extension : {".msh", ".out.msh"}) {
    const std::string candidate = Stem(results) + extension;
    if (fs::is_regular_file(candidate))
      return candidate;
  }
  return "";
}

// A message on standard error; gives the exit code of a refused run.
int Refuse(const std::string& message)
{
  std::fprintf(stderr, "res2vtk: %s\n", message.c_str());
  return 1;
}

// Takes the output directory's lock: empty when taken, else why the
// conversion stops (a link at its name is never followed).
std::string LockRefusal(const std::string& outdir, const std::string& lock)
{
  switch (fluvane::LockCase(lock)) {
    case fluvane::CaseLockState::Taken:
      return "";
    case fluvane::CaseLockState::Held:
      return "another conversion holds " + outdir + " (" + lock + "): stopped";
    case fluvane::CaseLockState::Unavailable:
      break;
  }
  // Only the unavailable case gets here. The message uses errno, so nothing that may change it
  // belongs between the LockCase call and this line.
  return "cannot take the lock " + lock + " (" + fluvane::UnavailableReason(lock, errno) + "): stopped";
}

// The input's fault that stops the conversion, empty when there is none.
std::string InputFault(const std::string& results, const postfile::BinaryPostData& data, const std::string& mesh_file,
                       const postfile::BinaryPostData& mesh_data)
{
  // Swapped arguments are tested first, because the checks below would otherwise let the pair
  // through or give a less helpful message.
  if (!mesh_file.empty() && data.results.empty() && !mesh_data.results.empty())
    return results + " is a mesh and " + mesh_file +
           " holds results: give the results first (res2vtk RESULTS MESH OUTDIR)";
  // Results without a mesh pass here when a mesh file is given, and a mesh without results passes
  // as well: Convert then writes the mesh alone.
  if (data.results.empty() && data.meshes.empty())
    return results + (mesh_file.empty() ? " holds neither results nor a mesh" : " holds no results");
  if (!mesh_file.empty() && mesh_data.meshes.empty())
    return mesh_file + " holds no mesh";
  return "";
}

// Reads and checks the input before it touches the output directory, so input refused by these
// checks leaves no directory behind. Exceptions from reading, building the mesh or writing go up
// to main.
int Run(const std::vector<std::string>& args)
{
  const std::string& results = args[0];
  const std::string& outdir = args.back();
  const res2vtk::ResultsFile read = res2vtk::ReadResults(results);
  std::string mesh_file = args.size() == 3 ? args[1] : "";
  // The search beside the results is for a file with results but no mesh of its own; a file that
  // holds just a mesh needs none.
  if (mesh_file.empty() && read.data.meshes.empty() && !read.data.results.empty()) {
    mesh_file = MeshBeside(results);
    if (mesh_file.empty())
      return Refuse(results + " holds no mesh and no " + Stem(results) + ".msh or " + Stem(results) +
                    ".out.msh lies beside it: give the mesh file (strakon writes it with -p, fluvane with -name "
                    "<data file> -tool Write_Mesh)");
  }
  const postfile::BinaryPostData mesh_data =
      mesh_file.empty() ? postfile::BinaryPostData{} : res2vtk::ReadResults(mesh_file).data;
  if (const std::string fault = InputFault(results, read.data, mesh_file, mesh_data); !fault.empty())
    return Refuse(fault);
  // The results file's own meshes come first, so where both files give a node, MeshGrid keeps the
  // coordinates from the results file.
  std::vector<postfile::BinaryMesh> meshes = read.data.meshes;
  meshes.insert(meshes.end(), mesh_data.meshes.begin(), mesh_data.meshes.end());
  const res2vtk::MeshGrid mesh(meshes);
  if (mesh.Geometry().NumberOfPoints() == 0)
    return Refuse((mesh_file.empty() ? results : mesh_file) + " holds a mesh without nodes");
  // The directory must exist before the lock file can be made inside it.
  fs::create_directories(outdir);
  // One conversion into a directory at a time, as the solvers lock a case.
  const std::string lock = (fs::path(outdir) / "res2vtk.lock").string();
  if (const std::string refusal = LockRefusal(outdir, lock); !refusal.empty())
    return Refuse(refusal);
  // A cut last step is a warning and not a refusal; it is told once the lock is held, when the
  // conversion really starts.
  if (!read.cut_step.empty())
    std::fprintf(stderr, "res2vtk: warning: %s is cut in its last step (%s): converting the whole steps before it\n",
                 results.c_str(), read.cut_step.c_str());
  // For "runs/a.res" the base is "a", while the frequencies are looked up by the stem with its
  // directory, "runs/a".
  const std::string base = fs::path(Stem(results)).filename().string();
  // Convert returns after all its files are written, so no names are printed if it throws partway.
  for (const std::string& file :
       res2vtk::Convert(mesh, read.data, outdir, base, res2vtk::ReadFrequencies(Stem(results))))
    std::printf("%s\n", file.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv)
{
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Help has to be tested before the count, since a single argument would otherwise end as a usage
  // error with code 1.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // Past this check args[0] and args.back() are different arguments, which Run and the handlers
  // below rely on.
  if (args.size() < 2 || args.size() > 3) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  // The handler for bad_alloc must stand first, because it derives from std::exception and the
  // general one would catch it.
  try {
    return Run(args);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "res2vtk: not enough memory to convert %s\n", args[0].c_str());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "res2vtk: %s\n", error.what());
    return 1;
  }
}
