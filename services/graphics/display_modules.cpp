#include "services/graphics/display_modules.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "services/graphics/display_factories.hpp"

#ifndef NUMLAB_DISPLAY_MODULE_DIR
#error "NUMLAB_DISPLAY_MODULE_DIR (the module folder relative to the program's) is set by the build"
#endif

namespace numlab::graphics {

std::filesystem::path display_module_dir() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || self.empty()) return {};
  return (self.parent_path() / NUMLAB_DISPLAY_MODULE_DIR).lexically_normal();
}

void* load_display_entry(const std::filesystem::path& dir, const char* file, const char* entry) {
  if (dir.empty()) return nullptr;
  const std::string path = (dir / file).string();
  // RTLD_NOW: a module that needs a symbol the program lacks fails here, not at a call.
  // Never closed: its libraries keep state (SDL's video, chafa's tables) for the run.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return nullptr;
  return dlsym(module, entry);
}

namespace {

// The module's entry, looked up once per run; nullptr when this build has no such
// display or its module is not there.
NumlabDisplayEntry entry_of(bool built, const char* file, const char* entry) {
  if (!built) return nullptr;
  return reinterpret_cast<NumlabDisplayEntry>(load_display_entry(display_module_dir(), file, entry));
}

std::unique_ptr<Display> call(NumlabDisplayEntry entry, std::string_view program_name, int use) {
  if (!entry) return nullptr;
  return std::unique_ptr<Display>(entry(program_name.data(), program_name.size(), use));
}

#ifdef NUMLAB_HAVE_TERMINAL_DISPLAY
constexpr bool kTerminalBuilt = true;
#else
constexpr bool kTerminalBuilt = false;
#endif
#ifdef NUMLAB_HAVE_WINDOW_DISPLAY
constexpr bool kWindowBuilt = true;
#else
constexpr bool kWindowBuilt = false;
#endif

bool desktop_named() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace

std::unique_ptr<Display> make_terminal_display(std::string_view program_name, TerminalUse use) {
  static const NumlabDisplayEntry entry =
      entry_of(kTerminalBuilt, "libnumlab_terminal_display.so", "numlab_terminal_display_entry");
  return call(entry, program_name, static_cast<int>(use));
}

std::unique_ptr<Display> make_window_display(std::string_view program_name, WindowUse use) {
  // auto without a display server named: no window can open, so SDL stays unloaded.
  if (use == WindowUse::when_reachable && !desktop_named()) return nullptr;
  static const NumlabDisplayEntry entry =
      entry_of(kWindowBuilt, "libnumlab_window_display.so", "numlab_window_display_entry");
  return call(entry, program_name, static_cast<int>(use));
}

}  // namespace numlab::graphics

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds: SDL's desktop session (D-Bus) keeps one buffer that only the process's
// end frees; it is not ours to free, so the leak check passes it by. The hook is read at
// start-up, so it lives in the program rather than in the window module.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
#endif
