#pragma once

namespace strakon {

// One time step of a single mode u'' + 2 xi w u' + w^2 u = p(t) under a load
// linear over the step: the exact solution, scaled by exp(-xi w h) once per
// step so that long histories and high damping stay finite. Under-,
// critically and over-damped modes have their own forms.
class ModalStep {
 public:
  ModalStep(double w, double xi, double h);
  // Moves (u, v) over one step whose load goes from p0 to p1.
  void Advance(double& u, double& v, double p0, double p1) const;

 private:
  // Free vibration over the step from (a, b): displacement and velocity.
  void Free(double a, double b, double& u, double& v) const;

  double w_, xi_, h_;
  // The free response over h is u = A a + B b, v = C a + D b.
  double A_, B_, C_, D_;
};

}  // namespace strakon
