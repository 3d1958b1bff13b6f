#include "services/graphics/select_display.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "services/graphics/chart_images.hpp"
#include "services/graphics/display_factories.hpp"
#include "services/graphics/raster_device.hpp"
#include "services/text/setting_text.hpp"

namespace numlab::graphics {

DisplayChoice parse_graphics_setting(const char* value, std::ostream& err) {
  const std::string_view v = value ? value : "";
  if (v.empty()) return DisplayChoice::automatic;
  constexpr std::string_view kWords[] = {"auto", "image", "none", "terminal", "window"};
  constexpr DisplayChoice kChoices[] = {DisplayChoice::automatic, DisplayChoice::image, DisplayChoice::none,
                                        DisplayChoice::terminal, DisplayChoice::window};
  if (const std::optional<std::size_t> place = setting_word(v, kWords)) return kChoices[*place];
  err << setting_warning("NUMLAB_GRAPHICS", v, kWords, "charts cannot be shown");
  return DisplayChoice::none;
}

namespace {

// The compiled entry: a header of six little-endian 16-bit numbers (magic, sizes of the
// names, the booleans, the numbers, the string offsets and the string table), then
// those parts in that order, the numbers starting on an even byte.
std::optional<TerminalCapabilities> parse_terminfo(const std::string& data) {
  auto u16 = [&](std::size_t at) -> int {
    if (at + 2 > data.size()) return -1;
    return static_cast<unsigned char>(data[at]) | static_cast<unsigned char>(data[at + 1]) << 8;
  };
  const int magic = u16(0);
  if (magic != 0432 && magic != 01036) return std::nullopt;
  const std::size_t number_size = magic == 0432 ? 2 : 4;
  const int names = u16(2), booleans = u16(4), numbers = u16(6), strings = u16(8);
  if (names < 0 || booleans < 0 || numbers < 0 || strings < 0) return std::nullopt;
  std::size_t at = 12 + static_cast<std::size_t>(names) + static_cast<std::size_t>(booleans);
  at += at % 2;
  constexpr int kMaxColors = 13, kEnterCaMode = 28;  // their places among numbers and strings
  TerminalCapabilities caps;
  if (numbers > kMaxColors) {
    const std::size_t n = at + kMaxColors * number_size;
    if (n + number_size > data.size()) return std::nullopt;
    std::int32_t value = u16(n);
    if (number_size == 4)
      value |= static_cast<std::int32_t>(u16(n + 2)) << 16;
    else if (value >= 0x8000)
      value -= 0x10000;  // -1 absent, -2 cancelled
    caps.colors = std::max(value, std::int32_t{0});
  }
  at += static_cast<std::size_t>(numbers) * number_size;
  if (strings > kEnterCaMode) {
    const int offset = u16(at + std::size_t{2} * kEnterCaMode);
    caps.alternate_screen = offset >= 0 && offset < 0xFFFE;  // 0xFFFF absent, 0xFFFE cancelled
  }
  return caps;
}

}  // namespace

std::optional<TerminalCapabilities> read_terminfo(std::string_view name,
                                                  const std::vector<std::string>& dirs) {
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  static constexpr char kHex[] = "0123456789abcdef";
  const unsigned char first = static_cast<unsigned char>(name[0]);
  const std::string letter(1, name[0]);
  const std::string hex = {kHex[first >> 4], kHex[first & 15]};
  for (const std::string& dir : dirs) {
    for (const std::string& sub : {letter, hex}) {
      std::string path = dir;
      path.append("/").append(sub).append("/").append(name);
      std::ifstream in(path, std::ios::binary);
      if (!in) continue;
      const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      return parse_terminfo(data);
    }
  }
  return std::nullopt;
}

std::vector<std::string> terminfo_dirs() {
  const std::vector<std::string> system = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
  std::vector<std::string> dirs;
  if (const char* own = std::getenv("TERMINFO"); own && *own) dirs.emplace_back(own);
  if (const char* home = std::getenv("HOME"); home && *home) dirs.push_back(std::string(home) + "/.terminfo");
  bool system_named = false;
  if (const char* list = std::getenv("TERMINFO_DIRS"); list && *list) {
    std::istringstream parts(std::string(list) + ":");
    for (std::string part; std::getline(parts, part, ':');) {
      if (!part.empty()) {
        dirs.push_back(part);
      } else if (!system_named) {
        dirs.insert(dirs.end(), system.begin(), system.end());
        system_named = true;
      }
    }
  }
  if (!system_named) dirs.insert(dirs.end(), system.begin(), system.end());
  return dirs;
}

bool terminal_shows_charts(const char* term, const std::vector<std::string>& dirs) {
  const std::string_view name = term ? term : "";
  if (name.empty() || name == "dumb") return false;
  const std::optional<TerminalCapabilities> caps = read_terminfo(name, dirs);
  // Without an alternate screen (the Linux console) the picture is cleared away when the
  // chart closes, and the dialogue goes on at the top.
  return !caps || caps->colors >= 8;
}

std::unique_ptr<Display> make_display(DisplayChoice choice, std::string_view program_name,
                                      bool stdout_is_terminal, std::shared_ptr<const ChartImageFiles> files) {
  std::unique_ptr<Display> display;
  switch (choice) {
    case DisplayChoice::automatic: {
      // Only a terminal that shows colour is worth drawing on.
      const bool pictures = stdout_is_terminal && terminal_shows_charts(std::getenv("TERM"), terminfo_dirs());
      // Real images on the terminal first, then a window, then symbols on the terminal;
      // a terminal that shows no picture is told so for every chart. With no terminal
      // and no window the screen stays in memory, so nothing of a chart reaches a
      // standard output that is a file or a pipe.
      if (pictures) display = make_terminal_display(program_name, TerminalUse::images_only);
      if (!display) display = make_window_display(program_name, WindowUse::when_reachable);
      if (!display && pictures) display = make_terminal_display(program_name, TerminalUse::any);
      if (!display && stdout_is_terminal) display = make_no_picture_display(std::move(files));
      if (!display) display = make_headless_display();
      break;
    }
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
  std::shared_ptr<ChartImageFiles> files;
  const char* charts = std::getenv("NUMLAB_CHARTS");
  if (charts && *charts) {
    // One numbering per run, shared by every device the program makes; the settings are
    // read (and warned about) once.
    static const auto saved = std::make_shared<ChartImageFiles>(
        charts, std::string(program_name), WriteFunction{},
        parse_chart_options(std::getenv("NUMLAB_CHART_FORMATS"), std::getenv("NUMLAB_CHART_STYLE"),
                            std::getenv("NUMLAB_CHART_SCALE"), std::cerr));
    files = saved;
  }
  std::unique_ptr<Display> display = make_display(choice, program_name, isatty(STDOUT_FILENO) == 1, files);
  if (files) display = std::make_unique<SavingDisplay>(std::move(display), files);
  return std::make_unique<RasterDevice>(std::move(display));
}

}  // namespace numlab::graphics
