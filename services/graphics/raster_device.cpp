/*
 * Each drawing call works twice while the screen is open: it paints the raster at once and stores
 * a Stroke with the colour and style then in force, so the screen can be redrawn later. A
 * successful InitGraph has to come first, because open_ gates the other calls. WaitForEnter lends
 * the display references to the pixels, texts, point sets and strokes; CloseGraph keeps them
 * readable until the next InitGraph clears them.
 */
#include "services/graphics/raster_device.hpp"

#include <utility>

namespace numlab::graphics {

namespace {
constexpr std::int16_t kVgaDriver = 9;
constexpr std::int16_t kVgaHiMode = 2;  // 640 x 480, 16 colours
}  // namespace

RasterDevice::RasterDevice(std::unique_ptr<Display> display) : display_(std::move(display)) {}

RasterDevice::~RasterDevice() {
  // A program that stops with the screen open (a fault inside a chart) still gets its
  // display closed, so a terminal or window is given back.
  if (open_) display_->close();
}

void RasterDevice::InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view) {
  // A second InitGraph without CloseGraph closes the display first, so every successful open is
  // paired with one close.
  if (open_) {
    display_->close();
    open_ = false;
  }
  driver = kVgaDriver;
  mode = kVgaHiMode;
  color_ = kMaxColor;
  style_ = LineStyle{};
  raster_.clear();
  texts_.clear();
  point_sets_.clear();
  strokes_.clear();
  // If opening fails, open_ stays false: drawing is ignored, and neither CloseGraph nor the
  // destructor closes a display that did not open.
  open_ = display_->open();
  result_ = open_ ? std::int16_t{0} : kGraphNotDetected;
}

void RasterDevice::Rectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  if (!open_) return;
  draw_rectangle(raster_, x1, y1, x2, y2, color_, style_);
  record(Stroke::Kind::rectangle, x1, y1, x2, y2);
}

void RasterDevice::OutTextXY(std::int16_t x, std::int16_t y, std::string_view text) {
  if (!open_) return;
  draw_text(raster_, x, y, text, color_);
  record(Stroke::Kind::text, x, y, x, y, text);
  texts_.push_back(TextRun{x, y, color_, std::string(text)});
}

void RasterDevice::SetLineStyle(std::uint16_t style, std::uint16_t, std::uint16_t thickness) {
  if (!open_) return;
  // Only the solid and dotted styles exist here; other numbers draw solid.
  style_.pattern = style == kDottedLine ? kDottedPattern : std::uint16_t{0xFFFF};
  style_.thickness = thickness >= 2 ? 3 : 1;
}

void RasterDevice::Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  if (!open_) return;
  draw_line(raster_, x1, y1, x2, y2, color_, style_);
  record(Stroke::Kind::line, x1, y1, x2, y2);
}

void RasterDevice::SetColor(std::uint16_t color) {
  // Only the low eight bits are kept: 268 becomes 12.
  if (open_) color_ = static_cast<std::uint8_t>(color);
}

void RasterDevice::Circle(std::int16_t x, std::int16_t y, std::uint16_t radius) {
  if (!open_) return;
  draw_circle(raster_, x, y, radius, color_);
  record(Stroke::Kind::circle, x, y, radius, 0);
}

void RasterDevice::CloseGraph() {
  if (!open_) return;
  open_ = false;
  display_->close();
}

void RasterDevice::AttachPoints(std::string_view title, std::span<const Real> xs, std::span<const Real> ys,
                                const SeriesInfo& info) {
  if (!open_) return;
  // The stroke count places the set in drawing order: with 3 strokes recorded, strokes 0 to 2 came
  // before it.
  point_sets_.push_back(attached_set(title, xs, ys, info, strokes_.size()));
}

void RasterDevice::WaitForEnter() {
  if (open_) display_->show_and_wait(ScreenView{raster_, texts_, point_sets_, strokes_});
}

void RasterDevice::record(Stroke::Kind kind, int x1, int y1, int x2, int y2, std::string_view text) {
  strokes_.push_back(Stroke{kind, x1, y1, x2, y2, color_, style_.pattern != 0xFFFF, style_.thickness > 1,
                            std::string(text)});
}

}  // namespace numlab::graphics
