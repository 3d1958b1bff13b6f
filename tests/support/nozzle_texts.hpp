#pragma once
// The texts nozzle_study and nozzle_compare share on the console: the first question and
// the closing lines, as the programs write them (CR LF line ends).

#include <string>

#include "tests/support/process.hpp"

namespace numlab::testing {

inline const std::string kNozzleQuestion = crlf_lines(
    {"Do you want to experiment with the nozle,s profile?", "if yes,enter - 1", "if no,enter - 2"});
inline const std::string kNozzleClosing =
    crlf_lines({"The creator did not experience the program, so we could not be punished",
                "If the results did not bring you satisfaction, you schould try it again",
                "or you could give us consultation,s", "Thank,s to all, who is going to perfection",
                "Written by the numlab team, study group of numerical methods",
                "Department of applied mathematics and gas dynamics",
                "Free to use, copy and change for study and teaching", "goodbye"});

}  // namespace numlab::testing
