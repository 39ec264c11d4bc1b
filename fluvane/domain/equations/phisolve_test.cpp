// The coefficients of a Phi problem on a view of their own.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fluvane/domain/equations/nodechain_testing.h"
#include "fluvane/domain/equations/phisolve.h"
#include "fluvane/domain/model/domain_testing.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

// A set of one line element of length 1 with the Phi coefficients F1t, F1c,
// F2, F3, F4 of problem 1.
std::string LineSet(int n, const char* nodes, const char* f1t, const char* f4)
{
  return "ElmSet " + std::to_string(n) + " ElmType Linear NNode 2;\nVariablesProperties;\nF1t \"" + f1t +
         "\" [/m3] F1c \"1\" [/m3] F2 \"3\" [/m.s] F3 \"0\" [/m3.s] F4 \"" + f4 +
         "\" "
         "[/"
         "m3.s];\nEndVariablesProperties;\nPhysicalPropertiesFunctions;\nEndPhysicalPropertiesFunctions;"
         "\nElements\n1 " +
         nodes + "\nEnd Elements\n";
}

// The chain's two elements as two sets, F1t = 2 and F4 = x on the first, F1t
// = 4 and F4 = 7 on the second; each node's share of its set's volume is
// 1/2. By hand, f = M_L^-1 sum_sets F / 2 with M_L = (1/2, 1, 1/2): F1t =
// (2, 3, 4), F4 = (0, 4, 7) (x = 1 at node 2 on the first set), F2 = 3
// everywhere. A set's own functions land at its nodes alone.
TEST(PhiCoefficientView, VolumeWeightedMeansOverTheChainsSets)
{
  test::NodeChain chain;
  RunState run{};
  test::HandDomain hand("1 0 0 0\n2 1 0 0\n3 2 0 0\n",
                        LineSet(1, "1 2", "2", "x") + LineSet(2, "2 3", "4", "7") + "End;\n",
                        test::ScratchName("phi.dat"), false, 1, run);
  FluidDomain& d = *hand;
  const ReaVec half = test::NodeChain::Values({0.5, 0.5, 0.5});
  int cursor = 0;
  while (FluidMesh* set = d.FluidMeshes.Next(cursor))
    set->GatherNodalValues(half);
  const PhiCoefficientView view{d.FluidMeshes, d.DomainNumber, chain.inverse, 1, false, false};
  ReaVec f[6] = {ReaVec(3), ReaVec(3), ReaVec(3), ReaVec(3), ReaVec(3), ReaVec(3)};
  CollectFluidCoefficients(view, f[0], f[1], f[2], f[3], f[4], f[5]);
  const double f1t[3] = {2, 3, 4}, f4[3] = {0, 4, 7};
  for (std::uint32_t i = 1; i <= 3; ++i) {
    EXPECT_NEAR(f[0][i], f1t[i - 1], 1e-14) << i;
    EXPECT_NEAR(f[1][i], 1.0, 1e-14) << i;
    EXPECT_NEAR(f[2][i], 3.0, 1e-14) << i;
    EXPECT_EQ(f[3][i], 0.0) << i;
    EXPECT_NEAR(f[4][i], f4[i - 1], 1e-14) << i;
  }
  for (ReaVec& x : f)
    x = -1.0;
  BindFluidSetFunctions(view, *d.FluidMeshes.Get(2), f[0], f[1], f[2], f[3], f[4], f[5]);
  EXPECT_EQ(f[0][1], -1.0);
  EXPECT_EQ(f[0][2], 4.0);
  EXPECT_EQ(f[0][3], 4.0);
  EXPECT_EQ(f[4][3], 7.0);
}

}  // namespace
}  // namespace fluvane
