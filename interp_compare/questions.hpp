#pragma once
// The texts of interp_compare's questions and of their refusals, in one place. Each
// question is asked again after its refusal until the answer is one it offers.

#include <string_view>

namespace numlab::interp_texts {

// Then one line a function: its number, two blanks and its formula.
inline constexpr std::string_view kFunctionQuestion = "Which function shall the methods interpolate?";
inline constexpr std::string_view kFunctionPrompt = "Enter 1, 2 or 3";
inline constexpr std::string_view kFunctionRefusal = "The function number must be 1, 2 or 3";

inline constexpr std::string_view kLargestQuestion =
    "The largest number of nodes? Enter 10, 20, 40, 80, 160 or 320";
inline constexpr std::string_view kLargestRefusal = "The number of nodes must be 10, 20, 40, 80, 160 or 320";

// Followed by the table's node counts, "5, 10, 20 or 40".
inline constexpr std::string_view kChartQuestion = "Which node count shall the last chart show? Enter ";
inline constexpr std::string_view kChartRefusal = "The node count must be one of the table's: ";

}  // namespace numlab::interp_texts
