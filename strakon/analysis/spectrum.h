#pragma once

namespace strakon {

class Project;

// Spectral acceleration at the period 6.283185308 / w of a mode of circular
// frequency w: the seismic code NCSE-94 or the user table of the project.
double GiveSpectralValue(const Project& p, double w);

}  // namespace strakon
