/*
 * Forwards assignments to Matriu but returns the derived type, so a chained expression stays a
 * temporary; negating an expiring temporary reuses its buffer.
 */
#include "strakon/base/matriut.h"

#include <utility>

namespace strakon {

MatriuT& MatriuT::operator=(const Matriu& other)
{
  Matriu::operator=(other);
  return *this;
}

MatriuT& MatriuT::operator=(const MatriuT& other)
{
  Matriu::operator=(other);
  return *this;
}

MatriuT& MatriuT::operator=(MatriuT&& other) noexcept
{
  // The cast selects the moving assignment; the named parameter alone would be copied.
  Matriu::operator=(static_cast<Matriu&&>(other));
  return *this;
}

MatriuT& MatriuT::operator=(double s)
{
  Matriu::operator=(s);
  return *this;
}

MatriuT MatriuT::operator-() &&
{
  CheckNotEmpty("Can't change sign a zero size Matriu");
  for (int32_t k = 0; k < size_; k++)
    data_[k] = -data_[k];
  return std::move(*this);
}

}  // namespace strakon
