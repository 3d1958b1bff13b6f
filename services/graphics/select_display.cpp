#include "services/graphics/select_display.hpp"

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "services/graphics/chart_images.hpp"
#include "services/graphics/display_factories.hpp"
#include "services/graphics/raster_device.hpp"

namespace numlab::graphics {

DisplayChoice parse_graphics_setting(const char* value, std::ostream& err) {
  const std::string_view v = value ? value : "";
  if (v.empty() || v == "auto") return DisplayChoice::automatic;
  if (v == "image") return DisplayChoice::image;
  if (v == "none") return DisplayChoice::none;
  if (v == "terminal") return DisplayChoice::terminal;
  if (v == "window") return DisplayChoice::window;
  err << "numlab: NUMLAB_GRAPHICS=" << v
      << " is not one of auto, image, none, terminal, window; charts cannot be shown\n";
  return DisplayChoice::none;
}

std::unique_ptr<Display> make_display(DisplayChoice choice, std::string_view program_name,
                                      bool stdout_is_terminal) {
  std::unique_ptr<Display> display;
  switch (choice) {
    case DisplayChoice::automatic:
      // Real images on the terminal first, then a window, then symbols on the terminal;
      // with no terminal and no window the screen stays in memory, so nothing of a chart
      // reaches a standard output that is a file or a pipe.
      if (stdout_is_terminal) display = make_terminal_display(program_name, TerminalUse::images_only);
      if (!display) display = make_window_display(program_name, WindowUse::when_reachable);
      if (!display && stdout_is_terminal) display = make_terminal_display(program_name, TerminalUse::any);
      if (!display) display = make_headless_display();
      break;
    case DisplayChoice::image: display = make_headless_display(); break;
    case DisplayChoice::none: break;
    case DisplayChoice::terminal: display = make_terminal_display(program_name, TerminalUse::any); break;
    case DisplayChoice::window: display = make_window_display(program_name, WindowUse::any); break;
  }
  if (!display) display = make_unopenable_display();
  return display;
}

std::unique_ptr<GraphicsDevice> make_graphics_device(std::string_view program_name) {
  const DisplayChoice choice = parse_graphics_setting(std::getenv("NUMLAB_GRAPHICS"), std::cerr);
  std::unique_ptr<Display> display = make_display(choice, program_name, isatty(STDOUT_FILENO) == 1);
  const char* charts = std::getenv("NUMLAB_CHARTS");
  if (charts && *charts) {
    // One numbering per run, shared by every device the program makes; the settings are
    // read (and warned about) once.
    static const auto files = std::make_shared<ChartImageFiles>(
        charts, std::string(program_name), WriteFunction{},
        parse_chart_options(std::getenv("NUMLAB_CHART_FORMATS"), std::getenv("NUMLAB_CHART_STYLE"),
                            std::getenv("NUMLAB_CHART_SCALE"), std::cerr));
    display = std::make_unique<SavingDisplay>(std::move(display), files);
  }
  return std::make_unique<RasterDevice>(std::move(display));
}

}  // namespace numlab::graphics
