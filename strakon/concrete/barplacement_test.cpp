#include "strakon/concrete/barplacement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "strakon/concrete/report/imagewriter.h"
#include "strakon/concrete/report/report_testing.h"

namespace strakon {
namespace {

double Cover(std::vector<int> diameters, std::vector<int> bars, double c, double s, double b, double h, int both = 0,
             int top = 0)
{
  double cover = -1.0;
  PlaceFaceBars(static_cast<int>(diameters.size()), diameters.data(), bars.data(), c, s, b, h, both, top, &cover,
                nullptr);
  return cover;
}

TEST(BarPlacement, MechanicalCovers)
{
  // 4 x 16 fit one row of 0.24 m (need 0.124 m): cover 0.03 + 0.008.
  EXPECT_NEAR(Cover({16}, {4}, 0.03, 0.02, 0.30, 0.5), 0.038, 1e-12);
  // 8 x 25 with s' = 0.025: 5 in row 1 (0.225 <= 0.24), 3 in row 2 0.05 further in.
  EXPECT_NEAR(Cover({25, 25}, {2, 6}, 0.03, 0.02, 0.30, 0.5), (5 * 0.0425 + 3 * 0.0925) / 8, 1e-12);
  // A separation below the largest diameter is raised to it: 6 x 25 need
  // 5 * 0.025 + 0.15 = 0.275 > 0.24, so one bar goes to row 2.
  EXPECT_NEAR(Cover({25}, {6}, 0.03, 0.0, 0.30, 0.5), (5 * 0.0425 + 0.0925) / 6, 1e-12);
  // No bars: the covering itself.
  EXPECT_EQ(Cover({}, {}, 0.035, 0.02, 0.3, 0.5), 0.035);
  EXPECT_EQ(Cover({16}, {0}, 0.035, 0.02, 0.3, 0.5), 0.035);
  // Bars wider than the face get no place.
  EXPECT_EQ(Cover({25}, {2}, 0.03, 0.02, 0.07, 0.5), 0.03);
  // Huge counts fill twenty rows and stop.
  EXPECT_GT(Cover({12}, {1000000000}, 0.03, 0.02, 0.3, 0.5), 0.03);
}

TEST(BarPlacement, SideColumnsWidenTheLaterRows)
{
  // 12 x 20 in b = 0.30 (s' = 0.02, rows 0.04 apart): row 1 takes 6 bars
  // (0.04 m per bar in 0.24 + 0.02). With one side column the later rows
  // have the margin 0.07, room 0.16: 4 bars, then 2; without, 6 more.
  EXPECT_NEAR(Cover({20}, {12}, 0.03, 0.02, 0.30, 0.60, 1), (6 * 0.04 + 4 * 0.08 + 2 * 0.12) / 12, 1e-12);
  EXPECT_NEAR(Cover({20}, {12}, 0.03, 0.02, 0.30, 0.60, 0), (6 * 0.04 + 6 * 0.08) / 12, 1e-12);
}

std::vector<std::vector<double>> Circles(const std::string& dxf)
{
  std::vector<std::vector<double>> out;
  for (std::size_t p = dxf.find("CIRCLE\n"); p != std::string::npos; p = dxf.find("CIRCLE\n", p + 1)) {
    std::istringstream s(dxf.substr(p));
    std::string line, layer;
    std::vector<double> v;
    while (v.size() < 4 && std::getline(s, line)) {
      if (line == "  8")
        std::getline(s, layer);
      if (line == "  10" || line == "  20" || line == " 40") {
        std::getline(s, line);
        v.push_back(std::stod(line));
      }
    }
    EXPECT_EQ(layer, "grosor1");
    out.push_back(v);
  }
  return out;
}

// Draws one face into a 300 x 300 drawing of the section 0.30 x 0.50 and
// gives the DXF circles {x, y, r} in order.
std::vector<std::vector<double>> DrawnCircles(std::vector<int> diameters, std::vector<int> bars, int both, int top)
{
  const ScratchDir dir;
  {
    ImageWriter images;
    EXPECT_EQ(images.SetImagesDirectory(dir / "run"), 0);
    images.CreateDrawing(300, 300);
    images.SetWindow(0.0, 0.0, 0.3, 0.5, 0.2, 0.15, 0.8, 0.9, 1);
    PlaceFaceBars(static_cast<int>(diameters.size()), diameters.data(), bars.data(), 0.035, 0.02, 0.30, 0.50, both, top,
                  nullptr, &images);
    // The last bar drawn is the centre one of the bottom row.
    if (!both && !top) {
      EXPECT_EQ(gdImageGetPixel(images.Image(), images.PixelX(0.15), images.PixelY(0.043 + 0.008)), images.Black());
    }
  }
  return Circles(ReadText(dir / "tmp_concrete.dxf"));
}

void ExpectCircles(const std::vector<std::vector<double>>& circles, const std::vector<std::vector<double>>& expected)
{
  ASSERT_EQ(circles.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(circles[i][j], expected[i][j], 1e-6) << i << " " << j;
  }
}

TEST(BarPlacement, DrawnBarsGoIntoTheDxf)
{
  // By hand: row y = 0.043, gap (0.23 - 0.072) / 4 = 0.0395; bars from both
  // ends towards the middle.
  ExpectCircles(DrawnCircles({12, 16}, {2, 3}, 0, 0), {{0.041, 0.043, 0.006},
                                                       {0.259, 0.043, 0.006},
                                                       {0.0945, 0.043, 0.008},
                                                       {0.2055, 0.043, 0.008},
                                                       {0.150, 0.043, 0.008}});
  // Both directions: the top layout on the top face and down the left face.
  ExpectCircles(DrawnCircles({12}, {2}, 1, 1),
                {{0.041, 0.459, 0.006}, {0.259, 0.459, 0.006}, {0.041, 0.041, 0.006}, {0.041, 0.459, 0.006}});
}

}  // namespace
}  // namespace strakon
