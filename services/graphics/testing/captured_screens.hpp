#pragma once
// A display that keeps a copy of every screen it is asked to show, so that a test can
// draw real charts on a RasterDevice and then look at the screens as the displays and
// chart files get them.

#include <memory>
#include <vector>

#include "services/graphics/display.hpp"
#include "services/graphics/raster.hpp"
#include "services/graphics/raster_device.hpp"

namespace numlab::graphics {

struct CapturedScreen {
  Raster raster;
  std::vector<TextRun> texts;
  std::vector<PointSet> point_sets;
  std::vector<Stroke> strokes;
  ScreenView view() const { return {raster, texts, point_sets, strokes}; }
};

class CapturingDisplay final : public Display {
 public:
  explicit CapturingDisplay(std::shared_ptr<std::vector<CapturedScreen>> screens)
      : screens_(std::move(screens)) {}
  bool open() override { return true; }
  void show_and_wait(const ScreenView& s) override {
    screens_->push_back({s.raster, s.texts, s.point_sets, s.strokes});
  }
  void close() override {}

 private:
  std::shared_ptr<std::vector<CapturedScreen>> screens_;
};

// A device whose screens land in screens.
inline std::unique_ptr<RasterDevice> capturing_device(std::shared_ptr<std::vector<CapturedScreen>> screens) {
  return std::make_unique<RasterDevice>(std::make_unique<CapturingDisplay>(std::move(screens)));
}

}  // namespace numlab::graphics
