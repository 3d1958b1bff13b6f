#pragma once
// Chart images: every screen shown is also saved as DIR/<program>-<n>.png with the data
// of its point sets beside it in DIR/<program>-<n>.csv (NUMLAB_CHARTS=DIR). Saving is a
// wrapper round whichever display shows the screen.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "services/graphics/display.hpp"
#include "services/graphics/raster.hpp"

namespace numlab::graphics {

// 640 x 480 paletted PNG of the raster's colour numbers. false (and why, in error) when
// the file cannot be written.
bool write_png(const std::filesystem::path& path, const Raster& raster, std::string& error);

// Long-form data of a screen: header "title,series,i,x,y", one row per point; the title
// in UTF-8 (quoted when it holds a comma, quote or line end), series and i from 1, x and
// y with 12 significant digits.
std::string chart_csv(const std::vector<PointSet>& point_sets);

// Numbers the screens of one run and writes their files. A folder that cannot be written
// gets one warning line on standard error per run; the program goes on.
class ChartImageFiles {
 public:
  ChartImageFiles(std::filesystem::path dir, std::string program_name);
  void save(const ScreenView& screen);
  int saved_screens() const { return screens_; }

 private:
  std::filesystem::path dir_;
  std::string program_;
  int screens_ = 0;
  bool warned_ = false;
};

class SavingDisplay final : public Display {
 public:
  SavingDisplay(std::unique_ptr<Display> inner, std::shared_ptr<ChartImageFiles> files)
      : inner_(std::move(inner)), files_(std::move(files)) {}
  bool open() override { return inner_->open(); }
  // Saves first: the files exist while the person looks at the screen.
  void show_and_wait(const ScreenView& screen) override {
    files_->save(screen);
    inner_->show_and_wait(screen);
  }
  void close() override { inner_->close(); }
  Display& inner() { return *inner_; }

 private:
  std::unique_ptr<Display> inner_;
  std::shared_ptr<ChartImageFiles> files_;
};

}  // namespace numlab::graphics
