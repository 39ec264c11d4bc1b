/*
 * Checks the drawings through the text they leave on disk: one whole file against a stored one,
 * the layer names alone, and a writer without a stream. The writers that have a file live in inner
 * scopes, so their destructors have run before it is read back.
 */
#include "strakon/concrete/report/dxfwriter.h"

#include <gtest/gtest.h>

#include <numbers>

#include "strakon/concrete/report/report_testing.h"

namespace strakon {
namespace {

// testdata/drawing.dxf is assembled by hand: the fixed sections and the four
// entities below, in the writer's documented formats.
TEST(DxfWriter, WholeDrawingMatchesHandAssembledFile)
{
  ScratchDir dir;
  const std::string path = dir / "drawing.dxf";
  {
    DxfWriter dxf(std::fopen(path.c_str(), "w"));
    ASSERT_TRUE(dxf.IsOpen());
    dxf.WriteHeader();
    dxf.WriteLine(0.0, 0.0, 1.0, 2.0, 0);
    dxf.WriteCircle(0.5, 0.5, 0.25, 1);
    dxf.WriteArc(0.0, 0.0, 1.0, std::numbers::pi / 2, std::numbers::pi, 2);
    dxf.WriteMText("%%c12", 0.1, 0.2, 0.04, 1, 5);
    dxf.WriteObjects();
    dxf.Close();
    dxf.Close();  // a second close writes nothing
  }
  EXPECT_EQ(ReadText(path), ReadText(TEST_SOURCE_DIR "/testdata/drawing.dxf"));
}

TEST(DxfWriter, LayerCodes)
{
  ScratchDir dir;
  const std::string path = dir / "layers.dxf";
  {
    DxfWriter dxf(std::fopen(path.c_str(), "w"));
    // No header is needed here, as only the layer lines are read; 2, 0, 7 and -2 take the default
    // name.
    for (int code : {-1, 1, 2, 0, 7, -2})
      dxf.WriteLine(0, 0, 1, 1, code);
  }
  const std::string text = ReadText(path);
  std::string layers;
  // The layer name is the line after group code 8; the marker is four characters long, hence p +
  // 4.
  for (std::size_t p = text.find("  8\n"); p != std::string::npos; p = text.find("  8\n", p + 1))
    layers += text.substr(p + 4, text.find('\n', p + 4) - p - 4) + " ";
  EXPECT_EQ(layers, "discontinua grosor1 grosor2 grosor2 grosor2 grosor2 ");
}

TEST(DxfWriter, WithoutAStreamNothingIsWritten)
{
  DxfWriter dxf(nullptr);
  EXPECT_FALSE(dxf.IsOpen());
  dxf.Close();
}

}  // namespace
}  // namespace strakon
