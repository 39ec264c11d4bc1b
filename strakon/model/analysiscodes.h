#pragma once

namespace strakon {

// Codes of the analysis options, with the values the input and the result
// files carry; the project keeps them as plain integers.

// "problem type" of the header.
namespace problem {
enum Type : int { Frame2d = 0, Space3d = 1, PlaneStrain = 2, PlaneStress = 3, Plates = 4 };
}

// "Solver": the linear solver; Double and Automatic are replaced before the analysis.
namespace solver {
enum Type : int { Automatic = 0, SkyLine = 1, Sparse = 2, Double = 3, SparseKelt = 4 };
}

// "matrix_storage": the mass matrix.
namespace storage {
enum Type : int { Lumped = 0, Consistent = 1 };
}

// "damping_type".
namespace damping {
enum Type : int { Modal = 0, Rayleigh = 1 };
}

// The dynamic analysis type.
namespace dynamics {
enum Type : int { Modal = 0, DirectIntegration = 1, Spectrum = 2 };
}

// "spectrum_analysis_type".
namespace spectrum {
enum Type : int { SeismicCode = 0, UserTable = 1 };
}

}  // namespace strakon
