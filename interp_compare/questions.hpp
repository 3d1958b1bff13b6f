#pragma once
// The texts of interp_compare's questions, of their refusals and of the hints the guided
// dialogue writes before them, in one place. Each question is asked again after its
// refusal until the answer is one it offers.

#include <string_view>

namespace numlab::interp_texts {

// Then one line a function: its number, two blanks and its formula.
inline constexpr std::string_view kFunctionQuestion = "Which function shall the methods interpolate?";
inline constexpr std::string_view kFunctionPrompt = "Enter 1, 2 or 3";
inline constexpr std::string_view kFunctionRefusal = "The function number must be 1, 2 or 3";
inline constexpr std::string_view kFunctionHint =
    "Hint: type the number of the function, 1 for x^2 sin x on [0, 5], 2 for x^2 sin 5x + 100 on "
    "[0, 5], 3 for Runge's function 1/(1 + 25x^2) on [-1, 1].";

inline constexpr std::string_view kLargestQuestion =
    "The largest number of nodes? Enter 10, 20, 40, 80, 160 or 320";
inline constexpr std::string_view kLargestRefusal = "The number of nodes must be 10, 20, 40, 80, 160 or 320";
inline constexpr std::string_view kLargestHint =
    "Hint: type the largest number of nodes, 10, 20, 40, 80, 160 or 320; every method runs on 5, 10, "
    "20, ... equidistant nodes up to it (the global polynomial up to 40).";

// Followed by the table's node counts, "5, 10, 20 or 40".
inline constexpr std::string_view kChartQuestion = "Which node count shall the last chart show? Enter ";
inline constexpr std::string_view kChartRefusal = "The node count must be one of the table's: ";
// The hint's two parts, around the counts.
inline constexpr std::string_view kChartHintStart = "Hint: type one of the table's node counts, ";
inline constexpr std::string_view kChartHintEnd =
    "; the last chart shows the function, the global polynomial and the natural spline on that many "
    "nodes.";

}  // namespace numlab::interp_texts
