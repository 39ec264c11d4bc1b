// Section strength kernels of the concrete design: interaction diagrams,
// safety ratios and the normal-force design of a beam; the whole design of
// the bundled beam from its text to its results, without and with the report.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "strakon/concrete/concretedesign.h"

namespace {

using strakon::BarArea;
using strakon::ConcreteDesign;
using strakon::ConcreteSection;
using strakon::ForcePair;

// HA-25, B 500 S, 0.30 x 0.50 in situation 4 with the covering 0.035 m.
void SetUp(ConcreteDesign& design)
{
  design.fck = 25e6;
  design.fyk = 500e6;
  design.covering = 0.035;
  design.separation = 0.02;
  design.longitudinalDiameters = {12, 16, 20, 25};
  design.length = 6.0;
}

// The 30 x 50 cm section of the design, 4.5 cm to the bar centres at both faces.
ConcreteSection& RectangularSection(ConcreteDesign& design)
{
  SetUp(design);
  ConcreteSection& s = design.sections[0];
  s.Init(1, 4, 1, &design, 0.0, 0.30, 0.50);
  s.topCover = s.bottomCover = 0.045;
  return s;
}

// 10^4 sections from 2 to 12 cm2 at the bottom, their 40-point diagrams.
void InteractionDiagrams(benchmark::State& state)
{
  ConcreteDesign design;
  ConcreteSection& s = RectangularSection(design);
  s.compressionBarsCounted = 1;
  ForcePair points[40];
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      s.AsBot = 2e-4 + 1e-7 * i;
      s.AsTop = 0.3 * s.AsBot;
      s.CalcInteractionDiagram(points, 40);
      benchmark::DoNotOptimize(points);
    }
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(InteractionDiagrams)->Unit(benchmark::kMillisecond);

// Section forces at 10^4 neutral-axis depths across all strain domains.
void SectionForces(benchmark::State& state)
{
  ConcreteDesign design;
  ConcreteSection& s = RectangularSection(design);
  s.AsBot = 8e-4;
  s.AsTop = 2e-4;
  for (auto _ : state) {
    double r[2], sum = 0.0;
    for (int i = 0; i < 10000; ++i) {
      s.GiveSectionForces(-0.5 + 1e-4 * i, r, i & 1);
      sum += r[0] + r[1];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(SectionForces)->Unit(benchmark::kMillisecond);

// 10^4 acting pairs through both safety ratios.
void SafetyRatios(benchmark::State& state)
{
  ConcreteDesign design;
  ConcreteSection& s = RectangularSection(design);
  s.AsBot = 8e-4;
  s.AsTop = 2e-4;
  for (auto _ : state) {
    double sum = 0.0;
    for (int i = 0; i < 10000; ++i) {
      const double N = -1500e3 + 0.2e3 * i, M = 20e3 + 0.015e3 * i;
      sum += s.CalcSafetyAlongRay(N, M) + s.CalcSafetyAtAxial(N, M);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(SafetyRatios)->Unit(benchmark::kMillisecond);

// The normal-force design of a one-section beam under 30 kN/m.
void BeamDesign(benchmark::State& state)
{
  for (auto _ : state) {
    ConcreteDesign design;
    SetUp(design);
    design.resultPoints = 11;
    design.widthY = 0.50;
    design.widthZ = 0.30;
    design.elementUse = ConcreteDesign::BeamCentral;
    design.ultimateCount = 1;
    for (int p = 0; p < 11; ++p) {
      const double x = 0.6 * p;
      const double r[6] = {0.0, 30e3 * (3.0 - x), 0.0, 0.0, 0.0, 15e3 * x * (6.0 - x)};
      design.ultimateResults.insert(design.ultimateResults.end(), r, r + 6);
    }
    strakon::FormatWriter silent("", "", "");
    design.ChooseSections(silent);
    ConcreteSection& s = design.sections[0];
    s.CalcMinimumLongitudinal(design.maxAxial, 1, silent);
    s.CheckNormalForces(1, silent);
    benchmark::DoNotOptimize(s.AsBot);
  }
}
BENCHMARK(BeamDesign)->Unit(benchmark::kMillisecond);

// The design file of examples/strakon/concrete/beam.dat after its header,
// read, designed and checked, results written; the report (HTML and the
// three diagram images) off or on.
void WholeBeamDesign(benchmark::State& state)
{
  std::ifstream file(EXAMPLES_DIR "/strakon/concrete/beam.dat");
  std::stringstream text;
  text << file.rdbuf();
  const std::string data = text.str();
  const std::string body = data.substr(data.find('\n', data.find("problem type")) + 1);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "strakon_concrete_bench";
  std::filesystem::create_directories(dir);
  const std::string base = (dir / "beam").string();
  const bool report = state.range(0) != 0;
  for (auto _ : state) {
    std::istringstream input(body);
    std::FILE* results = std::tmpfile();
    {
      strakon::FormatWriter writer("", report ? base : std::string(), "Strakon");
      ConcreteDesign design;
      design.ReadAndDesign(input, writer, results, report ? &base : nullptr);
    }
    std::fclose(results);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(WholeBeamDesign)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
