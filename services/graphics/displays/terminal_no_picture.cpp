// The display for a terminal that can show no picture: one line a chart on the terminal.

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "services/console/console.hpp"
#include "services/console/write_all.hpp"
#include "services/graphics/chart_images.hpp"
#include "services/graphics/display_factories.hpp"
#include "services/text/cp866.hpp"
#include "services/text/shown_text.hpp"

namespace numlab::graphics {
namespace {

class NoPictureDisplay final : public Display {
 public:
  explicit NoPictureDisplay(std::shared_ptr<const ChartImageFiles> files) : files_(std::move(files)) {}

  bool open() override { return true; }

  void show_and_wait(const ScreenView& screen) override {
    ++shown_;
    const std::string line = no_picture_line(shown_, screen, files_ ? files_->last_saved() : std::string());
    // The terminal itself: the line is for the person at it, and a standard output that
    // is kept (a transcript) stays the dialogue alone.
    const int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    write_all(fd >= 0 ? fd : STDERR_FILENO, line);
    if (fd >= 0) ::close(fd);
    numlab::wait_enter();
  }

  void close() override {}

 private:
  std::shared_ptr<const ChartImageFiles> files_;
  int shown_ = 0;
};

}  // namespace

std::string no_picture_line(int n, const ScreenView& screen, const std::string& saved_as) {
  std::vector<std::string> titles;
  for (const PointSet& set : screen.point_sets) {
    std::string title = cp866_to_utf8(set.title);
    while (!title.empty() && title.back() == ' ') title.pop_back();
    // Built by appending: g++ 12 at -O3 takes "\"" + s + "\"" for an overlapping copy.
    std::string quoted(1, '"');
    quoted += shown_text(title, 80);
    quoted += '"';
    title = std::move(quoted);
    bool seen = false;
    for (const std::string& t : titles) seen = seen || t == title;
    if (!seen && title != "\"\"") titles.push_back(title);
  }
  std::string line = "numlab: this terminal cannot show chart " + std::to_string(n);
  for (std::size_t i = 0; i < titles.size(); ++i) line += (i == 0 ? ", " : " and ") + titles[i];
  if (!saved_as.empty()) line += "; saved as " + shown_text(saved_as, 200);
  line += "; Enter goes on\r\n";
  return line;
}

std::unique_ptr<Display> make_no_picture_display(std::shared_ptr<const ChartImageFiles> files) {
  return std::make_unique<NoPictureDisplay>(std::move(files));
}

}  // namespace numlab::graphics
