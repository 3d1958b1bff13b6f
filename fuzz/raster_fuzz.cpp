// The raster device over arbitrary sequences of device calls. Each call is decoded from
// the input: one byte picks the operation, the next bytes give its 16-bit arguments (any
// values) and, for OutTextXY, a text. The display opens (unless the first byte says it
// cannot) and returns from its wait at once. Besides what the sanitizers catch (a write
// off the raster), every drawing call may change only pixels inside the box its
// arguments span, and only to the current colour; a solid thin line sets both end
// points; a text shows the glyphs of its characters; InitGraph gives a blank screen;
// nothing is drawn while the screen is closed, and a set of points is kept only while it
// is open.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The device as a drawing call finds it.
struct CallState {
  bool was_open;
  std::uint8_t color;
  bool solid_thin;  // a solid line one pixel wide sets its end points
  int margin;       // how far a thick line reaches past its ends
};

CallState state_of(const RasterDevice& device) {
  const auto& style = device.line_style();
  return CallState{device.is_open(), device.color(), style.pattern == 0xFFFF && style.thickness <= 1,
                   style.thickness > 1 ? 1 : 0};
}

void init_graph(Bytes& in, RasterDevice& device, bool opens) {
  std::int16_t driver = in.coordinate();  // InitGraph takes both by reference
  std::int16_t mode = in.coordinate();
  device.InitGraph(driver, mode, "");
  FUZZ_CHECK(device.is_open() == opens, "InitGraph opened %d", device.is_open());
  FUZZ_CHECK((device.GraphResult() == 0) == opens, "GraphResult %d", device.GraphResult());
  FUZZ_CHECK(blank(device.raster().pixels()), "InitGraph left a picture");
  FUZZ_CHECK(!opens || device.color() == numlab::graphics::kMaxColor, "colour %d after InitGraph",
             device.color());
}

Box draw_line(Bytes& in, RasterDevice& device, const CallState& s) {
  const int x1 = in.coordinate(), y1 = in.coordinate(), x2 = in.coordinate(), y2 = in.coordinate();
  device.Line(static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1), static_cast<std::int16_t>(x2),
              static_cast<std::int16_t>(y2));
  if (s.was_open && s.solid_thin) {
    for (const auto& [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}}) {
      FUZZ_CHECK(!on_screen(x, y) || device.raster().at(x, y) == s.color,
                 "line (%d, %d)-(%d, %d) misses its end point (%d, %d)", x1, y1, x2, y2, x, y);
    }
  }
  return span(x1, y1, x2, y2, s.margin);
}

Box draw_rectangle(Bytes& in, RasterDevice& device, const CallState& s) {
  const int x1 = in.coordinate(), y1 = in.coordinate(), x2 = in.coordinate(), y2 = in.coordinate();
  device.Rectangle(static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1),
                   static_cast<std::int16_t>(x2), static_cast<std::int16_t>(y2));
  if (s.was_open && s.solid_thin) {
    for (const auto& [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}, std::pair{x1, y2}, std::pair{x2, y1}}) {
      FUZZ_CHECK(!on_screen(x, y) || device.raster().at(x, y) == s.color,
                 "rectangle (%d, %d)-(%d, %d) misses its corner (%d, %d)", x1, y1, x2, y2, x, y);
    }
  }
  return span(x1, y1, x2, y2, s.margin);
}

Box draw_circle(Bytes& in, RasterDevice& device, const CallState& s) {
  const int x = in.coordinate(), y = in.coordinate(), r = in.word();
  device.Circle(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::uint16_t>(r));
  if (s.was_open) {
    for (const auto& [px, py] :
         {std::pair{x - r, y}, std::pair{x + r, y}, std::pair{x, y - r}, std::pair{x, y + r}}) {
      FUZZ_CHECK(!on_screen(px, py) || device.raster().at(px, py) == s.color,
                 "circle (%d, %d) r %d misses (%d, %d)", x, y, r, px, py);
    }
  }
  return span(x - r, y - r, x + r, y + r, 0);
}

Box draw_text(Bytes& in, RasterDevice& device, const CallState& s, const std::vector<std::uint8_t>& before) {
  const int x = in.coordinate(), y = in.coordinate();
  std::string text(in.byte() % 100, ' ');
  for (char& c : text) c = static_cast<char>(in.byte());
  device.OutTextXY(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), text);
  if (s.was_open) check_text(before, device.raster(), x, y, text, s.color);
  return Box{x, y, x + 8 * static_cast<int>(text.size()) - 1, y + 7};
}

// The calls that draw nothing themselves.
void other_call(int op, Bytes& in, RasterDevice& device) {
  switch (op) {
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
    default: {
      std::vector<numlab::Real> xs(in.byte() % 8), ys(xs.size());
      for (std::size_t i = 0; i < xs.size(); ++i) {
        xs[i] = numlab::Real::from_int(in.coordinate());
        ys[i] = numlab::Real::from_int(in.coordinate());
      }
      const std::uint16_t color = in.word();
      const bool markers = (in.byte() & 1) != 0;
      const std::size_t sets = device.point_sets().size();
      device.AttachPoints("fuzz", xs, ys, {"series", "X", "Y", color, markers});
      if (device.is_open()) {
        FUZZ_CHECK(device.point_sets().size() == sets + 1, "an open screen did not keep the points");
        FUZZ_CHECK(device.point_sets().back().xs.size() == xs.size(), "the kept set lost points");
        FUZZ_CHECK(device.point_sets().back().markers == markers, "the kept set lost how it was drawn");
      } else {
        FUZZ_CHECK(device.point_sets().size() == sets, "a closed screen kept points");
      }
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  const bool opens = (in.byte() & 0x80) == 0;
  RasterDevice device(std::make_unique<InstantDisplay>(opens));
  constexpr int kMaxCalls = 64;
  std::vector<std::uint8_t> before = device.raster().pixels();
  for (int call = 0; call < kMaxCalls && !in.empty(); ++call) {
    const CallState s = state_of(device);
    const int op = in.byte() % 10;
    Box box;
    switch (op) {
      case 0:
        init_graph(in, device, opens);
        before = device.raster().pixels();
        continue;
      case 1: box = draw_line(in, device, s); break;
      case 2: box = draw_rectangle(in, device, s); break;
      case 3: box = draw_circle(in, device, s); break;
      case 4: box = draw_text(in, device, s, before); break;
      default: other_call(op, in, device); break;
    }
    if (!s.was_open) box = Box{};  // a closed screen takes no drawing
    check_changes(before, device.raster(), box, s.color, call);
  }
  return 0;
}
