#pragma once
// plot_curve: one curve y(x) in a framed, scaled, labelled chart on a screen of its own.
// plot_curves: up to four curves on one X array, colours 28..31, one common scale.
// Each opens the screen, draws, waits for Enter and closes the screen; a screen that
// cannot be opened ends the program with exit code 1 (Fault::screen_unavailable).
//
// The arrays are the caller's, indexed from 1 (element 1 at span position 0); the charts
// only read them. The overloads for RealArray and CurveBlock take any capacity.
//
// The names of the curves (UTF-8, for the saved data and the legends of printable charts)
// come last and change nothing on the screen: series_name for the one curve, curve_names
// for curves 1, 2, ... (a curve without one goes unnamed).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "services/graphics/device.hpp"
#include "services/real/real.hpp"
#include "services/real/real_array.hpp"

namespace numlab {

void plot_curve(graphics::GraphicsDevice& device, std::int16_t count, std::int16_t left, std::int16_t top,
                std::int16_t right, std::int16_t bottom, std::span<const Real> xs, std::span<const Real> ys,
                std::int16_t x_ticks, std::int16_t y_ticks, std::string_view x_name, std::string_view y_name,
                std::string_view title, std::string_view series_name = {});

// ys: row k is curve k; rows beyond curve_count are not read.
void plot_curves(graphics::GraphicsDevice& device, std::int16_t curve_count, std::int16_t count,
                 std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
                 std::span<const Real> xs, std::span<const std::span<const Real>> ys, std::int16_t x_ticks,
                 std::int16_t y_ticks, std::string_view x_name, std::string_view y_name,
                 std::string_view title, std::span<const std::string_view> curve_names = {});

template <std::size_t Capacity>
void plot_curve(graphics::GraphicsDevice& device, std::int16_t count, std::int16_t left, std::int16_t top,
                std::int16_t right, std::int16_t bottom, const RealArray<Capacity>& xs,
                const RealArray<Capacity>& ys, std::int16_t x_ticks, std::int16_t y_ticks,
                std::string_view x_name, std::string_view y_name, std::string_view title,
                std::string_view series_name = {}) {
  plot_curve(device, count, left, top, right, bottom, std::span<const Real>(xs.all()),
             std::span<const Real>(ys.all()), x_ticks, y_ticks, x_name, y_name, title, series_name);
}

template <std::size_t Capacity>
void plot_curves(graphics::GraphicsDevice& device, std::int16_t curve_count, std::int16_t count,
                 std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
                 const RealArray<Capacity>& xs, const CurveBlock<Capacity>& ys, std::int16_t x_ticks,
                 std::int16_t y_ticks, std::string_view x_name, std::string_view y_name,
                 std::string_view title, std::span<const std::string_view> curve_names = {}) {
  std::array<std::span<const Real>, CurveBlock<Capacity>::rows> rows;
  for (std::size_t k = 1; k <= rows.size(); ++k) rows[k - 1] = ys[k].all();
  plot_curves(device, curve_count, count, left, top, right, bottom, std::span<const Real>(xs.all()), rows,
              x_ticks, y_ticks, x_name, y_name, title, curve_names);
}

}  // namespace numlab
