#pragma once
// The calling contract shared by the area-Mach root finders: q_target, branch and k by
// value, mach by reference; mach is written only when a root is found, otherwise the
// finder writes its message line and leaves it as it was.

#include "services/real/real.hpp"

namespace numlab {

using RootFinder = void (*)(Real q_target, Real branch, Real k, Real& mach);

}  // namespace numlab
