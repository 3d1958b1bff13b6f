#pragma once
// The root finders of nozzle_bisect: the bisection with this program's message, and the
// second method (second_method_search.hpp), which keeps bisection's frame and narrows
// the bracket much faster.

#include <string_view>

#include "nozzle_bisect/second_method_search.hpp"
#include "services/real/real.hpp"

namespace numlab {

// "В данном диапазоне корня нет" in code page 866.
inline constexpr std::string_view kNozzleBisectNoRootMessage =
    "\x82 \xa4\xa0\xad\xad\xae\xac \xa4\xa8\xa0\xaf\xa0\xa7\xae\xad\xa5 \xaa\xae\xe0\xad\xef \xad\xa5\xe2";

// solve_bisection with the message above.
void solve_bisection_ru(Real q_target, Real branch, Real k, Real& mach);

// The second method's search with the message above.
void solve_second_method(Real q_target, Real branch, Real k, Real& mach);

}  // namespace numlab
