#include <gtest/gtest.h>

#include <cstdint>

#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/totaldomain.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/intvec.h"
#include "ground/base/reavec.h"

namespace fluvane {
namespace {

// Domains built on a state of their own register in it, fill its missing
// pressure origin and leave the program's state as it was.
TEST(DomainRunState, DomainsReadAndWriteTheStateTheyAreGiven)
{
  const RunState& program = ProgramRunState();
  const TotalDomain* registered = program.globalInfo;
  const std::uint32_t programOrigin = program.pressureOrigin.Length();
  RunState own;
  IntVec l2g, g2l;
  FluidDomain fluid(nullptr, nullptr, &l2g, &g2l, 1, 0, own);
  fluid.MaxCoordinates[1] = 4.0;
  fluid.MaxCoordinates[2] = 1.0;
  fluid.MaxCoordinates[3] = 0.5;
  {
    TotalDomain total(&fluid, nullptr, nullptr, nullptr, own);
    total.InitData();
    EXPECT_EQ(own.globalInfo, &total);
    EXPECT_EQ(program.globalInfo, registered);
    const ReaVec& origin = GivePressureOrigin(own);
    EXPECT_EQ(&origin, &own.pressureOrigin);
    EXPECT_EQ(origin[1], 4.0);
    EXPECT_EQ(origin[3], 0.5);
  }
  EXPECT_EQ(own.globalInfo, nullptr);  // the total domain unregisters itself
  EXPECT_EQ(program.pressureOrigin.Length(), programOrigin);
  EXPECT_EQ(&StateOf(&fluid), &own);
}

}  // namespace
}  // namespace fluvane
