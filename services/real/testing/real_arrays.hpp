#pragma once
// RealArrays written out in tests: array_of<8>({0, 0.5L, 1}) holds Real(0), Real(0.5),
// Real(1) at elements 1, 2, 3 and zeros after them.

#include <cstddef>
#include <initializer_list>

#include "services/real/real.hpp"
#include "services/real/real_array.hpp"

namespace numlab {

template <std::size_t Capacity>
RealArray<Capacity> array_of(std::initializer_list<long double> values) {
  RealArray<Capacity> a;
  std::size_t i = 1;
  for (long double v : values) a[i++] = Real(v);
  return a;
}

}  // namespace numlab
