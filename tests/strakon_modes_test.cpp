// strakon natural modes against published values: NAFEMS FV16, the
// cantilevered thin square plate (10 m x 10 m, t = 0.05 m, E = 200 GPa,
// nu = 0.3, rho = 8000 kg/m3) in 12 x 12 cells of 3-node triangles, fixed
// along one edge.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/strakonmodels.h"

namespace {

using namespace strakonmodels;

TEST(StrakonModes, NafemsFv16CantileveredPlate)
{
  const double reference[6] = {0.421, 1.029, 2.582, 3.306, 3.753, 6.555};
  const PlateMesh mesh("T3", 12, 10.0);
  const std::string input =
      "problem type: 3d\nanalysis_type Dynamic\ndynamics_analysis_type Modal_Analysis\nnumber_of_modes 6\n"
      "deltat 0.1\ntotal_time 0\nmatrix_storage Consistent\ndamping_type Modal_Damping\ndamping_ratio 0.02\n"
      "result_compression 1_step/1_DeltaT\nintial_conditions None\nWriteAsciiResults\n" +
      mesh.MeshText() + "materials\n1 E=2e11 nu=0.3 t=0.05 Weight=" + Num(8000.0 * 9.8) + "\nend\n" +
      mesh.Supports([](int i, int) { return i == 0; }, "111111");
  const fs::path dir = ScratchDir("strakon_modes", "fv16");
  WriteText(dir / "fv16.dat", input);
  ASSERT_EQ(RunStrakon(dir, "-i info.txt fv16.dat"), 0) << ReadText(dir / "stderr.txt");
  const std::vector<double> f = Frequencies(dir / "info.txt");
  ASSERT_EQ(f.size(), 6u);
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(f[k] / reference[k], 1.0, 0.02) << "mode " << k + 1 << ": " << f[k] << " Hz";
}

}  // namespace
