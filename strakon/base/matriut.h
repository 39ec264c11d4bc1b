#pragma once

#include <cstdint>

#include "strakon/base/matriu.h"

namespace strakon {

// Temporary result of the matrix operations; a Matriu adopts its buffer.
class MatriuT : public Matriu {
 public:
  MatriuT() = default;
  MatriuT(int32_t r, int32_t c) : Matriu(r, c) {}
  MatriuT(const MatriuT& other) : Matriu(other) {}
  MatriuT(MatriuT&& other) noexcept : Matriu(static_cast<Matriu&&>(other)) {}

  MatriuT& operator=(const Matriu& other);
  MatriuT& operator=(const MatriuT& other);
  MatriuT& operator=(MatriuT&& other) noexcept;
  MatriuT& operator=(double s);

  using Matriu::operator-;
  // Negates the temporary's own elements.
  MatriuT operator-() &&;
};

}  // namespace strakon
