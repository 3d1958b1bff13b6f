#pragma once
// The charts in the browser: each screen goes to the page as its 640 x 480 pixels, its
// title and its data (the CSV text of a NUMLAB_CHARTS file), and stays until Enter, a
// click on it or its Continue button.

#include <memory>
#include <string_view>

#include "services/graphics/display.hpp"

namespace numlab::graphics {

std::unique_ptr<Display> make_web_display(std::string_view program_name);

}  // namespace numlab::graphics
