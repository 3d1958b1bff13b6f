#pragma once
// Where typed lines come from in the browser. Keys typed on the page go through the
// console's line editor, as on a terminal: the echo, erasing and line copying keys, at
// most 126 characters a line, Ctrl-C. A scripted input in the page's address is read as
// a pipe would feed it instead: whole lines, no echo, the end of the text ending the input.

#include <memory>

#include "services/console/console_binding.hpp"

namespace numlab::web {

// Keys from the page, edited and echoed through `screen`; the wait for each key sleeps
// until the page sends one. A chart's Continue ends a wait for Enter whose tick says so.
std::unique_ptr<LineSource> make_keyboard_source(ConsoleOutput& screen);

// `lines` (the address's scripted input), each line shown on the page as typed input after
// the text written before it was read.
std::unique_ptr<LineSource> make_echoing_source(std::unique_ptr<LineSource> lines);

}  // namespace numlab::web
