#pragma once
// A device that logs every call as one line of text, so that chart layout can be
// tested without pixels. Lines look like "Line(51,31,51,420)" or "OutTextXY(1,28,  1.00)".

#include <string>
#include <vector>

#include "services/graphics/device.hpp"

namespace numlab::graphics {

class RecordingDevice final : public GraphicsDevice {
 public:
  // graph_result is what GraphResult reports after InitGraph (non-zero: cannot open).
  explicit RecordingDevice(std::int16_t graph_result = 0) : graph_result_(graph_result) {}

  void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view path) override {
    log("InitGraph(" + std::to_string(driver) + "," + std::string(path) + ")");
    driver = 9;
    mode = 2;
  }
  std::int16_t GraphResult() override {
    log("GraphResult");
    return graph_result_;
  }
  void Rectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) override {
    log("Rectangle(" + args({x1, y1, x2, y2}) + ")");
  }
  void OutTextXY(std::int16_t x, std::int16_t y, std::string_view text) override {
    log("OutTextXY(" + args({x, y}) + "," + std::string(text) + ")");
  }
  void SetLineStyle(std::uint16_t style, std::uint16_t pattern, std::uint16_t thickness) override {
    log("SetLineStyle(" + args({style, pattern, thickness}) + ")");
  }
  void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) override {
    log("Line(" + args({x1, y1, x2, y2}) + ")");
  }
  void SetColor(std::uint16_t color) override { log("SetColor(" + std::to_string(color) + ")"); }
  void Circle(std::int16_t x, std::int16_t y, std::uint16_t radius) override {
    log("Circle(" + args({x, y, radius}) + ")");
  }
  void CloseGraph() override { log("CloseGraph"); }
  void AttachPoints(std::string_view title, std::span<const Real> xs, std::span<const Real> ys) override {
    log("AttachPoints(" + std::string(title) + "," + std::to_string(xs.size()) + "," +
        std::to_string(ys.size()) + ")");
  }
  void WaitForEnter() override { log("WaitForEnter"); }

  const std::vector<std::string>& calls() const { return calls_; }

 private:
  void log(std::string line) { calls_.push_back(std::move(line)); }
  static std::string args(std::initializer_list<long> values) {
    std::string s;
    for (long v : values) {
      if (!s.empty()) s += ",";
      s += std::to_string(v);
    }
    return s;
  }
  std::int16_t graph_result_;
  std::vector<std::string> calls_;
};

}  // namespace numlab::graphics
