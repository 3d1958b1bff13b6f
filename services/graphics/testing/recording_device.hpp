#pragma once
// A device that logs every call as one line of text, so that chart layout can be
// tested without pixels, and keeps the values of every point set attached. Lines look
// like "Line(51,31,51,420)" or "OutTextXY(1,28,  1.00)"; the helpers below write and
// pick such lines for the tests' expectations.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "services/graphics/device.hpp"
#include "services/graphics/raster.hpp"

namespace numlab::graphics {

// The line of a call with numeric arguments: logged_call("Line", {51, 31, 51, 420}).
inline std::string logged_call(std::string_view name, std::initializer_list<long> args) {
  std::string line(name);
  line += "(";
  bool first = true;
  for (long a : args) {
    if (!first) line += ",";
    line += std::to_string(a);
    first = false;
  }
  return line + ")";
}

// The line of OutTextXY(x, y, text).
inline std::string text_call(long x, long y, std::string_view text) {
  // The text goes inside the call's closing parenthesis: "OutTextXY(x,y,text)".
  std::string line = logged_call("OutTextXY", {x, y});
  line.pop_back();
  line += ',';
  line += text;
  line += ')';
  return line;
}

// The lines of a log that start with prefix, in their order.
inline std::vector<std::string> with_prefix(const std::vector<std::string>& calls, std::string_view prefix) {
  std::vector<std::string> picked;
  for (const auto& c : calls) {
    if (c.starts_with(prefix)) picked.push_back(c);
  }
  return picked;
}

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
    log(logged_call("Rectangle", {x1, y1, x2, y2}));
  }
  void OutTextXY(std::int16_t x, std::int16_t y, std::string_view text) override {
    log(text_call(x, y, text));
  }
  void SetLineStyle(std::uint16_t style, std::uint16_t pattern, std::uint16_t thickness) override {
    log(logged_call("SetLineStyle", {style, pattern, thickness}));
  }
  void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) override {
    log(logged_call("Line", {x1, y1, x2, y2}));
  }
  void SetColor(std::uint16_t color) override { log(logged_call("SetColor", {color})); }
  void Circle(std::int16_t x, std::int16_t y, std::uint16_t radius) override {
    log(logged_call("Circle", {x, y, radius}));
  }
  void CloseGraph() override { log("CloseGraph"); }
  // Logged with the sizes of the two arrays; the values are kept in point_sets().
  void AttachPoints(std::string_view title, std::span<const Real> xs, std::span<const Real> ys,
                    const SeriesInfo& info) override {
    log("AttachPoints(" + std::string(title) + "," + std::to_string(xs.size()) + "," +
        std::to_string(ys.size()) + ")");
    point_sets_.push_back(attached_set(title, xs, ys, info, 0));
  }
  void WaitForEnter() override { log("WaitForEnter"); }

  const std::vector<std::string>& calls() const { return calls_; }
  // Every set attached, in order, whichever screen it was drawn on, with its names.
  const std::vector<PointSet>& point_sets() const { return point_sets_; }

 private:
  void log(std::string line) { calls_.push_back(std::move(line)); }
  std::int16_t graph_result_;
  std::vector<std::string> calls_;
  std::vector<PointSet> point_sets_;
};

}  // namespace numlab::graphics
