#pragma once
// RealArray: a fixed-capacity array of Real indexed from 1, as the programs use it.
// CurveBlock: four such arrays in one block, row k holding the Y values of curve k.

#include <array>
#include <cstddef>
#include <span>

#include "services/real/real.hpp"

namespace numlab {

template <std::size_t Capacity>
class RealArray {
 public:
  static constexpr std::size_t capacity = Capacity;
  // Elements 1..Capacity; index 0 and indices past the capacity are caller errors
  // (std::out_of_range, which the entry wrapper ends as an internal error).
  Real& operator[](std::size_t i) { return values_.at(i - 1); }
  const Real& operator[](std::size_t i) const { return values_.at(i - 1); }
  // Elements 1..Capacity as a span (element 1 at position 0).
  std::span<const Real, Capacity> all() const { return values_; }
  std::span<Real, Capacity> all() { return values_; }

 private:
  std::array<Real, Capacity> values_{};
};

template <std::size_t Capacity>
class CurveBlock {
 public:
  static constexpr std::size_t rows = 4;
  static constexpr std::size_t capacity = Capacity;
  RealArray<Capacity>& operator[](std::size_t row) { return rows_.at(row - 1); }
  const RealArray<Capacity>& operator[](std::size_t row) const { return rows_.at(row - 1); }

 private:
  std::array<RealArray<Capacity>, rows> rows_{};
};

}  // namespace numlab
