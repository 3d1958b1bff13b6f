#pragma once
// Chart images: every screen shown is also saved as DIR/<program>-<n>.png with the data
// of its point sets beside it in DIR/<program>-<n>.csv (NUMLAB_CHARTS=DIR), or in the
// formats chosen (chart_settings.hpp), all new files under one number (new_files.hpp).
// Saving is a wrapper round whichever display shows the screen.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "services/graphics/chart_settings.hpp"
#include "services/graphics/display.hpp"
#include "services/graphics/new_files.hpp"
#include "services/graphics/raster.hpp"

namespace numlab::graphics {

// Numbers the screens of one run and writes their files. The first screen that cannot be
// saved (a folder that cannot be written, a full disk, a file size limit) gets one warning
// line on standard error, naming the file and the reason; nothing of that screen is left
// behind, and the program goes on. write stands in for write(2) in tests.
class ChartImageFiles {
 public:
  ChartImageFiles(std::filesystem::path dir, std::string program_name, WriteFunction write = {},
                  ChartFileOptions options = {});
  void save(const ScreenView& screen);
  int saved_screens() const { return saved_; }
  // The first file of the screen saved last, DIR/<program>-<n>.<ext>; empty when that
  // screen could not be saved (or none was).
  const std::string& last_saved() const { return last_saved_; }

 private:
  // what is cut short when long; why, the reason, is always shown whole.
  void warn(const std::string& what, const std::string& why = {});

  std::filesystem::path dir_;
  std::string last_saved_;
  NumberedFiles files_;
  ChartFileOptions options_;
  int saved_ = 0;
  bool warned_ = false;
  bool warned_left_out_ = false;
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
