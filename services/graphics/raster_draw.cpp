#include "services/graphics/raster_draw.hpp"

#include <cstdint>
#include <cstdlib>

#include "services/graphics/font.hpp"

namespace numlab::graphics {
namespace {

using i64 = std::int64_t;

// A thin line walked along its major axis: step i (0..steps) is at
// major = major1 + major_dir * i and minor = minor1 + minor_dir * offset(i), with
// offset(i) = floor((2 i d_minor + d_major) / (2 d_major)), i.e. Bresenham with ties
// rounded up. The closed form lets the walk start and stop at the screen edges.
struct Walk {
  i64 major1, minor1, major_dir, minor_dir, d_major, d_minor;
  i64 offset(i64 i) const { return d_major == 0 ? 0 : (2 * i * d_minor + d_major) / (2 * d_major); }
};

// Steps whose major coordinate lies in [0, size).
void clip_major(i64 start, i64 dir, i64 size, i64& lo, i64& hi) {
  if (dir > 0) {
    lo = std::max(lo, -start);
    hi = std::min(hi, size - 1 - start);
  } else {
    lo = std::max(lo, start - (size - 1));
    hi = std::min(hi, start);
  }
}

// Narrows the steps lo..hi of the walk to those on the screen; false when none is.
bool clip_walk(const Walk& w, i64 major_size, i64 minor_size, i64& lo, i64& hi) {
  clip_major(w.major1, w.major_dir, major_size, lo, hi);
  if (lo > hi) return false;
  // The minor coordinate must lie in [0, minor_size): a range of offsets, and offset(i)
  // never decreases, so the steps that meet it form one run found by bisection.
  i64 off_lo, off_hi;
  if (w.minor_dir > 0) {
    off_lo = -w.minor1;
    off_hi = minor_size - 1 - w.minor1;
  } else {
    off_lo = w.minor1 - (minor_size - 1);
    off_hi = w.minor1;
  }
  {  // first step with offset >= off_lo
    i64 a = lo, b = hi + 1;
    while (a < b) {
      const i64 mid = a + (b - a) / 2;
      if (w.offset(mid) >= off_lo) {
        b = mid;
      } else {
        a = mid + 1;
      }
    }
    lo = a;
  }
  {  // last step with offset <= off_hi
    i64 a = lo - 1, b = hi;
    while (a < b) {
      const i64 mid = a + (b - a + 1) / 2;
      if (w.offset(mid) <= off_hi) {
        a = mid;
      } else {
        b = mid - 1;
      }
    }
    hi = a;
  }
  return lo <= hi;
}

void draw_thin(Raster& raster, int x1, int y1, int x2, int y2, std::uint8_t color, std::uint16_t pattern) {
  const i64 dx = std::llabs(static_cast<i64>(x2) - x1), dy = std::llabs(static_cast<i64>(y2) - y1);
  const i64 sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  const bool x_major = dx >= dy;
  const Walk w = x_major ? Walk{x1, y1, sx, sy, dx, dy} : Walk{y1, x1, sy, sx, dy, dx};
  const i64 major_size = x_major ? Raster::width() : Raster::height();
  const i64 minor_size = x_major ? Raster::height() : Raster::width();

  i64 lo = 0, hi = w.d_major;
  const auto on_screen = [](i64 x, i64 y) {
    return x >= 0 && y >= 0 && x < Raster::width() && y < Raster::height();
  };
  // A line between two points of the screen stays on it: only others are clipped.
  if (!on_screen(x1, y1) || !on_screen(x2, y2)) {
    if (!clip_walk(w, major_size, minor_size, lo, hi)) return;
  }
  // offset(i) stepped on from offset(lo): the numerator 2 i d_minor + d_major grows by
  // 2 d_minor a step, at most one denominator 2 d_major.
  const i64 step = 2 * w.d_minor, denominator = 2 * w.d_major;
  i64 offset = w.offset(lo);
  i64 rest = denominator == 0 ? 0 : (2 * lo * w.d_minor + w.d_major) % denominator;
  for (i64 i = lo; i <= hi; ++i) {
    if ((pattern >> (15 - i % 16)) & 1) {
      const i64 major = w.major1 + w.major_dir * i;
      const i64 minor = w.minor1 + w.minor_dir * offset;
      if (x_major) {
        raster.plot(static_cast<int>(major), static_cast<int>(minor), color);
      } else {
        raster.plot(static_cast<int>(minor), static_cast<int>(major), color);
      }
    }
    rest += step;
    if (rest >= denominator && denominator != 0) {
      rest -= denominator;
      ++offset;
    }
  }
}

}  // namespace

void draw_line(Raster& raster, int x1, int y1, int x2, int y2, std::uint8_t color, LineStyle style) {
  draw_thin(raster, x1, y1, x2, y2, color, style.pattern);
  if (style.thickness >= 2) {
    // Two more lines beside it, one pixel off across the line's major direction.
    const bool x_major = std::llabs(static_cast<i64>(x2) - x1) >= std::llabs(static_cast<i64>(y2) - y1);
    const int ox = x_major ? 0 : 1, oy = x_major ? 1 : 0;
    draw_thin(raster, x1 - ox, y1 - oy, x2 - ox, y2 - oy, color, style.pattern);
    draw_thin(raster, x1 + ox, y1 + oy, x2 + ox, y2 + oy, color, style.pattern);
  }
}

void draw_rectangle(Raster& raster, int x1, int y1, int x2, int y2, std::uint8_t color, LineStyle style) {
  draw_line(raster, x1, y1, x2, y1, color, style);
  draw_line(raster, x2, y1, x2, y2, color, style);
  draw_line(raster, x2, y2, x1, y2, color, style);
  draw_line(raster, x1, y2, x1, y1, color, style);
}

void draw_circle(Raster& raster, int cx, int cy, int radius, std::uint8_t color) {
  if (radius < 0) return;
  const i64 r = radius;
  if (cx + r < 0 || cy + r < 0 || cx - r >= Raster::width() || cy - r >= Raster::height()) return;
  // Midpoint circle: walk one octant, mirror into the other seven.
  i64 x = r, y = 0, err = 1 - r;
  while (x >= y) {
    const i64 pts[8][2] = {{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
    for (const auto& p : pts) raster.plot(static_cast<int>(cx + p[0]), static_cast<int>(cy + p[1]), color);
    ++y;
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
}

void draw_text(Raster& raster, int x, int y, std::string_view text, std::uint8_t color) {
  if (y + 8 <= 0 || y >= Raster::height()) return;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const i64 cell_x = static_cast<i64>(x) + 8 * static_cast<i64>(k);
    if (cell_x >= Raster::width()) break;
    if (cell_x + 8 <= 0) continue;
    const auto& g = glyph(static_cast<unsigned char>(text[k]));
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        if ((g[static_cast<std::size_t>(row)] >> (7 - col)) & 1)
          raster.plot(static_cast<int>(cell_x + col), y + row, color);
      }
    }
  }
}

}  // namespace numlab::graphics
