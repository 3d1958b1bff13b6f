/*
 * Keeps one screen's whole state in memory, behind the GraphicsDevice interface, and owns the
 * display that shows it. InitGraph resets that state and opens the display, drawing calls fill the
 * raster and the lists beside it, and WaitForEnter passes them on. The accessors read the same
 * state whether the screen is open or closed.
 */
#pragma once
// The device that draws into the in-memory raster and hands the finished screen to a
// display to be shown.

#include <memory>

#include "services/graphics/device.hpp"
#include "services/graphics/display.hpp"
#include "services/graphics/raster.hpp"
#include "services/graphics/raster_draw.hpp"

namespace numlab::graphics {

// GraphResult after an InitGraph whose display could not open (no graphics hardware).
inline constexpr std::int16_t kGraphNotDetected = -2;

class RasterDevice final : public GraphicsDevice {
 public:
  // Takes over the display, which must not be null: InitGraph calls it unchecked.
  explicit RasterDevice(std::unique_ptr<Display> display);
  ~RasterDevice() override;
  RasterDevice(const RasterDevice&) = delete;
  RasterDevice& operator=(const RasterDevice&) = delete;

  void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view path) override;
  // Reading the result does not reset it; it is 0 before the first InitGraph and changes only
  // there.
  std::int16_t GraphResult() override { return result_; }
  void Rectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) override;
  void OutTextXY(std::int16_t x, std::int16_t y, std::string_view text) override;
  // The pattern argument is ignored; style alone picks solid or dotted.
  void SetLineStyle(std::uint16_t style, std::uint16_t pattern, std::uint16_t thickness) override;
  void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) override;
  void SetColor(std::uint16_t color) override;
  void Circle(std::int16_t x, std::int16_t y, std::uint16_t radius) override;
  void CloseGraph() override;
  void AttachPoints(std::string_view title, std::span<const Real> xs, std::span<const Real> ys,
                    const SeriesInfo& info) override;
  // Ignored while the screen is closed, like the drawing calls.
  void WaitForEnter() override;

  bool is_open() const { return open_; }
  std::uint8_t color() const { return color_; }
  const LineStyle& line_style() const { return style_; }
  // This and the lists below are live references, emptied by the next InitGraph, so copy what must
  // outlast it.
  const Raster& raster() const { return raster_; }
  const std::vector<TextRun>& texts() const { return texts_; }
  const std::vector<PointSet>& point_sets() const { return point_sets_; }
  const std::vector<Stroke>& strokes() const { return strokes_; }
  Display& display() { return *display_; }

 private:
  std::unique_ptr<Display> display_;
  bool open_ = false;
  std::int16_t result_ = 0;
  std::uint8_t color_ = kMaxColor;
  LineStyle style_;
  Raster raster_;
  std::vector<TextRun> texts_;
  std::vector<PointSet> point_sets_;
  std::vector<Stroke> strokes_;

  // Reads color_ and style_ itself, so call it before either changes.
  void record(Stroke::Kind kind, int x1, int y1, int x2, int y2, std::string_view text = {});
};

}  // namespace numlab::graphics
