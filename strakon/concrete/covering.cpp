// Geometric covers of the reinforcement by exposure and element (EHE, 1998,
// art. 37.2.4).
#include "strakon/concrete/concretedesign.h"
#include "strakon/concrete/report/textformat.h"

namespace strakon {

namespace {

struct Exposure {
  const char* name;
  double minimum;  // m
};

// Names are matched exactly, including case, so "iia" counts as unknown.
constexpr Exposure GeneralClasses[] = {{"I", 0.020},    {"IIa", 0.025},  {"IIb", 0.030}, {"IIIa", 0.035},
                                       {"IIIb", 0.035}, {"IIIc", 0.040}, {"IV", 0.035}};

}  // namespace

// Takes the minimum cover of the general class, lets the specific exposure override it, lowers it
// for strength, prefabrication or shells, and adds the execution margin. The covering is assigned
// last, so both -1 returns leave the old value; a covering that is not automatic returns 0 with
// nothing written.
int ConcreteDesign::CalcCovering(FormatWriter& writer)
{
  if (!automaticCovering)
    return 0;
  double rmin = -1.0;
  for (const Exposure& e : GeneralClasses) {
    if (exposureClass == e.name)
      rmin = e.minimum;
  }
  if (rmin < 0.0) {
    writer.Write("h3", Format("Error en el c\xE1lculo de los recubrimientos. Ambiente desconocido: '%s'",
                              EscapeHtml(exposureClass).c_str()));
    return -1;
  }
  // Qa replaces the class minimum. It cannot lower it, since 0.040 is the largest entry in the
  // table.
  if (specificExposure == "Qa") {
    rmin = 0.040;
  } else if (specificExposure == "Qb" || specificExposure == "Qc") {
    writer.Write("h3", Format("Error: no es posible calcular el recubrimiento autom\xE1tico para el tipo de "
                              "exposici\xF3n: '%s'",
                              EscapeHtml(specificExposure).c_str()));
    return -1;
  }
  const bool factory = execution == "factory", shell = elementUse == Shell;
  if (fck < 39e6) {
    if (factory || shell)
      rmin -= 0.005;
  } else if (factory || shell) {
    // From 39 N/mm2 up, factory-made elements and shells lose 5 mm for minima up to 30 mm and 10
    // mm from 35 mm. The bound 0.031 lies between those table values, so rounding cannot tip the
    // choice. IIIc in a shell gives 40 - 10 = 30 mm.
    rmin -= rmin < 0.031 ? 0.005 : 0.010;
  } else {
    rmin -= 0.005;
  }
  // Execution text other than "factory" and "intense" is treated as normal control, with 10 mm.
  const double margin = factory ? 0.0 : execution == "intense" ? 0.005 : 0.010;

  writer.Write("h3", "C\xE1lculo de recubrimientos geom\xE9tricos (EHE 37.2.4)");
  if (!specificExposure.empty() && specificExposure != "None")
    writer.Write("p", Format("Tipo de exposici\xF3n: %s %s", EscapeHtml(exposureClass).c_str(),
                             EscapeHtml(specificExposure).c_str()));
  else
    writer.Write("p", Format("Tipo de exposici\xF3n: %s", EscapeHtml(exposureClass).c_str()));
  writer.Write("p", Format("f<sub>ck</sub>=%lgN/mm<sup>2</sup>", fck * 1e-6));
  writer.Write("p", factory                  ? "Prefabricado"
                    : execution == "intense" ? "Control intenso de ejecuci\xF3n"
                                             : "Control normal de ejecuci\xF3n");
  if (shell)
    writer.Write("p", "L\xE1mina");
  writer.Write("p", Format("r<sub>nom</sub>=r<sub>min</sub>+<sym>D</sym>r=%lg+%lg=%lgmm", rmin * 1000.0,
                           margin * 1000.0, (rmin + margin) * 1000.0));
  covering = rmin + margin;
  return 0;
}

}  // namespace strakon
