// The raster device over arbitrary sequences of device calls. Each call is decoded from
// the input: one byte picks the operation, the next bytes give its 16-bit arguments (any
// values) and, for OutTextXY, a text. The display opens (unless the first byte says it
// cannot) and returns from its wait at once. Besides what the sanitizers catch (a write
// off the raster), every drawing call may change only pixels inside the box its
// arguments span, and only to the current colour; a solid thin line sets both end
// points; a text shows the glyphs of its characters; InitGraph gives a blank screen;
// nothing is drawn while the screen is closed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.hpp"
#include "services/graphics/font.hpp"
#include "services/graphics/raster_device.hpp"

namespace {

using numlab::graphics::Raster;
using numlab::graphics::RasterDevice;

class InstantDisplay final : public numlab::graphics::Display {
 public:
  explicit InstantDisplay(bool opens) : opens_(opens) {}
  bool open() override { return opens_; }
  void show_and_wait(const numlab::graphics::ScreenView&) override {}
  void close() override {}

 private:
  bool opens_;
};

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint16_t word() {
    const std::uint16_t low = byte();
    return static_cast<std::uint16_t>(low | (byte() << 8));
  }
  std::int16_t coordinate() { return static_cast<std::int16_t>(word()); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The pixels a call may touch, inclusive; empty when left > right.
struct Box {
  int left = 1, top = 1, right = 0, bottom = 0;
};

Box span(int x1, int y1, int x2, int y2, int margin) {
  return Box{std::min(x1, x2) - margin, std::min(y1, y2) - margin, std::max(x1, x2) + margin,
             std::max(y1, y2) + margin};
}

// Compares the raster with the copy taken before the call, then brings the copy up to date.
// Kept out of the coverage feedback: its loops over the whole screen say nothing about
// the device and would slow every run down many times.
constexpr std::size_t kRowBytes = numlab::graphics::kScreenWidth;

__attribute__((no_sanitize("coverage"))) bool blank(const std::vector<std::uint8_t>& pixels) {
  const std::uint8_t* p = pixels.data();
  std::uint8_t any = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i) any |= p[i];
  return any == 0;
}

__attribute__((no_sanitize("coverage"))) void check_changes(std::vector<std::uint8_t>& before,
                                                            const Raster& after, const Box& box,
                                                            std::uint8_t color, int call) {
  for (int y = 0; y < numlab::graphics::kScreenHeight; ++y) {
    std::uint8_t* was_row = before.data() + static_cast<std::size_t>(y) * kRowBytes;
    const std::uint8_t* is_row = after.pixels().data() + static_cast<std::size_t>(y) * kRowBytes;
    if (std::memcmp(was_row, is_row, kRowBytes) == 0) continue;
    for (int x = 0; x < numlab::graphics::kScreenWidth; ++x) {
      if (was_row[x] == is_row[x]) continue;
      const bool inside = x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
      FUZZ_CHECK(inside, "call %d changed (%d, %d) outside the box %d..%d x %d..%d", call, x, y, box.left,
                 box.right, box.top, box.bottom);
      FUZZ_CHECK(is_row[x] == color, "call %d set (%d, %d) to %d, the colour is %d", call, x, y, is_row[x],
                 color);
    }
    std::memcpy(was_row, is_row, kRowBytes);
  }
}

// Each cell shows its glyph: set bits in the colour, the rest as it was before the call
// (the cells of one text never overlap).
__attribute__((no_sanitize("coverage"))) void check_text(const std::vector<std::uint8_t>& before,
                                                         const Raster& after, int x, int y,
                                                         const std::string& text, std::uint8_t color) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto& rows = numlab::graphics::glyph(static_cast<unsigned char>(text[i]));
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        const int px = x + 8 * static_cast<int>(i) + column, py = y + row;
        if (px < 0 || py < 0 || px >= numlab::graphics::kScreenWidth || py >= numlab::graphics::kScreenHeight)
          continue;
        const bool set = (rows[static_cast<std::size_t>(row)] >> (7 - column)) & 1;
        const std::uint8_t was =
            before[static_cast<std::size_t>(py) * kRowBytes + static_cast<std::size_t>(px)];
        const std::uint8_t want = set ? color : was;
        FUZZ_CHECK(after.at(px, py) == want,
                   "text at (%d, %d): character %zu (%02x) pixel (%d, %d) is %d, not %d", x, y, i,
                   static_cast<unsigned char>(text[i]), px, py, after.at(px, py), want);
      }
    }
  }
}

bool on_screen(int x, int y) {
  return x >= 0 && y >= 0 && x < Raster::width() && y < Raster::height();
}

struct Point {
  int x = 0, y = 0;
};

// Whether each of the points that lies on the screen has the colour; the first that
// does not goes to *missed.
bool all_set(const Raster& raster, std::uint8_t color, std::initializer_list<Point> points, Point* missed) {
  for (const Point& p : points) {
    if (on_screen(p.x, p.y) && raster.at(p.x, p.y) != color) {
      *missed = p;
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  const bool opens = (in.byte() & 0x80) == 0;
  RasterDevice device(std::make_unique<InstantDisplay>(opens));
  constexpr int kMaxCalls = 64;
  std::vector<std::uint8_t> before = device.raster().pixels();
  for (int call = 0; call < kMaxCalls && !in.empty(); ++call) {
    const bool was_open = device.is_open();
    const std::uint8_t color = device.color();
    const bool solid_thin = device.line_style().pattern == 0xFFFF && device.line_style().thickness <= 1;
    const int margin = device.line_style().thickness > 1 ? 1 : 0;
    Box box;
    switch (in.byte() % 10) {
      case 0: {
        std::int16_t driver = in.coordinate();
        std::int16_t mode = in.coordinate();
        device.InitGraph(driver, mode, "");
        FUZZ_CHECK(device.is_open() == opens, "InitGraph opened %d", device.is_open());
        FUZZ_CHECK((device.GraphResult() == 0) == opens, "GraphResult %d", device.GraphResult());
        FUZZ_CHECK(blank(device.raster().pixels()), "InitGraph left a picture");
        FUZZ_CHECK(!opens || device.color() == numlab::graphics::kMaxColor, "colour %d after InitGraph",
                   device.color());
        before = device.raster().pixels();
        continue;
      }
      case 1: {
        const int x1 = in.coordinate(), y1 = in.coordinate(), x2 = in.coordinate(), y2 = in.coordinate();
        device.Line(static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1),
                    static_cast<std::int16_t>(x2), static_cast<std::int16_t>(y2));
        box = span(x1, y1, x2, y2, margin);
        Point missed;
        FUZZ_CHECK(!was_open || !solid_thin || all_set(device.raster(), color, {{x1, y1}, {x2, y2}}, &missed),
                   "line (%d, %d)-(%d, %d) misses its end point (%d, %d)", x1, y1, x2, y2, missed.x,
                   missed.y);
        break;
      }
      case 2: {
        const int x1 = in.coordinate(), y1 = in.coordinate(), x2 = in.coordinate(), y2 = in.coordinate();
        device.Rectangle(static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1),
                         static_cast<std::int16_t>(x2), static_cast<std::int16_t>(y2));
        box = span(x1, y1, x2, y2, margin);
        Point missed;
        FUZZ_CHECK(!was_open || !solid_thin ||
                       all_set(device.raster(), color, {{x1, y1}, {x2, y2}, {x1, y2}, {x2, y1}}, &missed),
                   "rectangle (%d, %d)-(%d, %d) misses its corner (%d, %d)", x1, y1, x2, y2, missed.x,
                   missed.y);
        break;
      }
      case 3: {
        const int x = in.coordinate(), y = in.coordinate(), r = in.word();
        device.Circle(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                      static_cast<std::uint16_t>(r));
        box = span(x - r, y - r, x + r, y + r, 0);
        Point missed;
        FUZZ_CHECK(!was_open || all_set(device.raster(), color,
                                        {{x - r, y}, {x + r, y}, {x, y - r}, {x, y + r}}, &missed),
                   "circle (%d, %d) r %d misses (%d, %d)", x, y, r, missed.x, missed.y);
        break;
      }
      case 4: {
        const int x = in.coordinate(), y = in.coordinate();
        std::string text(in.byte() % 100, ' ');
        for (char& c : text) c = static_cast<char>(in.byte());
        device.OutTextXY(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), text);
        box = Box{x, y, x + 8 * static_cast<int>(text.size()) - 1, y + 7};
        if (was_open) check_text(before, device.raster(), x, y, text, color);
        break;
      }
      case 5: device.SetColor(in.word()); break;
      case 6: {
        const std::uint16_t style = in.word(), pattern = in.word(), thickness = in.word();
        device.SetLineStyle(style, pattern, thickness);
        break;
      }
      case 7:
        device.CloseGraph();
        FUZZ_CHECK(!device.is_open(), "still open after CloseGraph");
        break;
      case 8: device.WaitForEnter(); break;
      case 9: {
        std::vector<numlab::Real> xs(in.byte() % 8), ys(xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i) {
          xs[i] = numlab::Real::from_int(in.coordinate());
          ys[i] = numlab::Real::from_int(in.coordinate());
        }
        device.AttachPoints("fuzz", xs, ys, {});
        break;
      }
    }
    if (!was_open) box = Box{};  // a closed screen takes no drawing
    check_changes(before, device.raster(), box, color, call);
  }
  return 0;
}
