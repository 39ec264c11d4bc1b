// The concrete design's DXF drawing read back by an independent DXF reader
// (ezdxf, Debian python3-ezdxf, run with the system interpreter).
#include <gtest/gtest.h>

#include <cstdio>
#include <numbers>
#include <string>

#include "strakon/concrete/report/dxfwriter.h"
#include "tests/e2erun.h"

namespace {

constexpr char Python[] = "/usr/bin/python3";

std::string Output(const std::string& command)
{
  std::string text;
  std::FILE* p = popen(command.c_str(), "r");
  if (!p)
    return text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, p))
    text += buffer;
  pclose(p);
  return text;
}

TEST(ConcreteDxf, ReadByEzdxf)
{
  if (std::system((std::string(Python) + " -c 'import ezdxf' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "python3-ezdxf is not installed";
  const e2e::fs::path dir = e2e::ScratchDir("concrete", "dxf");
  const std::string path = (dir / "tmp_concrete.dxf").string();
  {
    strakon::DxfWriter dxf(path);
    ASSERT_TRUE(dxf.IsOpen());
    dxf.WriteHeader();
    dxf.WriteLine(0.0, 0.0, 1.0, 2.0, 0);
    dxf.WriteCircle(0.5, 0.5, 0.25, 1);
    dxf.WriteArc(0.0, 0.0, 1.0, std::numbers::pi / 2, std::numbers::pi, 2);
    dxf.WriteMText("%%c12", 0.1, 0.2, 0.04, 1, 5);
    dxf.WriteObjects();
  }
  const std::string listing = Output(std::string(Python) + " " + EXAMPLES_DIR "/../tests/dxfread.py '" + path + "'");
  EXPECT_EQ(listing,
            "LINE grosor2 (0.0, 0.0, 0.0) (1.0, 2.0, 0.0)\n"
            "CIRCLE grosor1 (0.5, 0.5, 0.0) 0.25\n"
            "ARC grosor2 (0.0, 0.0, 0.0) 1.0 90.0 180.0\n"
            "MTEXT 0 (0.1, 0.2, 0.0) 0.04 1 {\\fTimes New Roman|b0|i0|c0|p18;%%c12}\n"
            "layers 0 discontinua grosor2 grosor1\n"
            "errors 0\n");
}

}  // namespace
