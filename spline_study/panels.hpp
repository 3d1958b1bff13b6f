#pragma once
// The two panels of spline_study on one screen. plot_first_panel opens the screen and
// draws set 1 as a polyline and set 2 as circle markers on one common scale, and leaves
// the screen open; plot_last_panel draws its points as markers below it, waits for
// Enter and closes the screen. Both share the layout steps of the chart plotter.
//
// Arrays are the caller's, indexed from 1 (element 1 at span position 0). The names of
// the sets (UTF-8) go with the saved data and the legends of printable charts.

#include <cstdint>
#include <span>
#include <string_view>

#include "services/graphics/device.hpp"
#include "services/real/real.hpp"

namespace numlab {

void plot_first_panel(graphics::GraphicsDevice& device, std::int16_t count1, std::int16_t count2,
                      std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
                      std::span<const Real> xs1, std::span<const Real> ys1, std::span<const Real> xs2,
                      std::span<const Real> ys2, std::int16_t x_ticks, std::int16_t y_ticks,
                      std::string_view x_name, std::string_view y_name, std::string_view title,
                      std::string_view name1 = {}, std::string_view name2 = {});

// Needs the screen that plot_first_panel left open.
void plot_last_panel(graphics::GraphicsDevice& device, std::int16_t count, std::int16_t left,
                     std::int16_t top, std::int16_t right, std::int16_t bottom, std::span<const Real> xs,
                     std::span<const Real> ys, std::int16_t x_ticks, std::int16_t y_ticks,
                     std::string_view x_name, std::string_view y_name, std::string_view title,
                     std::string_view name = {});

}  // namespace numlab
