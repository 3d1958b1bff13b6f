#pragma once
// The display for a terminal that can show no picture (TERM=dumb, no colours): each
// chart is named in one line on the terminal, with the file it was saved as, and the
// wait for Enter reads the console as usual.

#include <memory>

#include "services/graphics/chart_images.hpp"
#include "services/graphics/display.hpp"

namespace numlab::graphics {

// The line for the n-th chart of a run with these point sets: what it shows (its
// titles, or its number when it has no point sets), the file it was saved as (when
// saved_as is not empty), and that Enter goes on. UTF-8, ending in CR LF, since the
// console's mode leaves line ends to the program.
std::string no_picture_line(int n, const ScreenView& screen, const std::string& saved_as);

// Writes its lines to the terminal itself (/dev/tty; standard error when there is none),
// never to standard output. files: where the screens are saved, or nullptr.
std::unique_ptr<Display> make_no_picture_display(std::shared_ptr<const ChartImageFiles> files);

}  // namespace numlab::graphics
