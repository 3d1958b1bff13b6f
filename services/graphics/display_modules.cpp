#include "services/graphics/display_modules.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "services/console/dialogue_mode.hpp"
#include "services/console/terminal.hpp"
#include "services/console/write_all.hpp"
#include "services/graphics/display_factories.hpp"
#include "services/graphics/display_module_file.hpp"
#include "services/text/cp866.hpp"
#include "services/text/setting_text.hpp"

#ifndef NUMLAB_DISPLAY_MODULE_DIR
#error "NUMLAB_DISPLAY_MODULE_DIR (the module folder relative to the program's) is set by the build"
#endif
#if !defined(NUMLAB_TERMINAL_DISPLAY_BUILT) || !defined(NUMLAB_WINDOW_DISPLAY_BUILT)
#error "NUMLAB_<NAME>_DISPLAY_BUILT (1 when the build made that module, else 0) is set by the build"
#endif

namespace numlab::graphics {
namespace {

struct ModuleFile {
  bool built;
  const char* file;
  const char* entry;
};

constexpr ModuleFile kModuleFiles[] = {
    {NUMLAB_TERMINAL_DISPLAY_BUILT != 0, "libnumlab_terminal_display.so", "numlab_terminal_display_entry"},
    {NUMLAB_WINDOW_DISPLAY_BUILT != 0, "libnumlab_window_display.so", "numlab_window_display_entry"},
};

const ModuleFile& module_file(DisplayModule module) {
  return kModuleFiles[static_cast<int>(module)];
}

constexpr DisplayHost kHost{
    .wait_enter = &numlab::wait_enter,
    .enter_alternate_screen = &terminal::enter_alternate_screen,
    .leave_alternate_screen = &terminal::leave_alternate_screen,
    .hide_cursor = &terminal::hide_cursor,
    .show_cursor = &terminal::show_cursor,
    .take_redraw = &terminal::take_redraw,
    .palette_rgb = &palette_rgb,
    .cp866_to_unicode = &cp866_to_unicode,
    .cp866_to_utf8 = &cp866_to_utf8,
    .append_utf8 = &append_utf8,
    .guided_dialogue = &guided_dialogue,
    .enter_prompt = kEnterPrompt,
};

// File names and messages in a warning: long enough for a path of the build tree.
constexpr std::size_t kShownMessageBytes = 240;

// One line on standard error for a module that is there but cannot be used.
void warn_unusable(const std::string& path, std::string_view why) {
  const std::string line = "numlab: cannot use the display module " +
                           shown_setting(path, kShownMessageBytes) + ": " + std::string(why) +
                           "; going on without it\n";
  write_all(STDERR_FILENO, line);
}

// The module's entry, looked up once per run; nullptr when this build has no such
// display or its module is not there or not ours.
NumlabDisplayEntry entry_of(DisplayModule module) {
  const ModuleFile& m = module_file(module);
  if (!m.built) return nullptr;
  return load_display_entry(display_module_dir(), m.file, m.entry);
}

std::unique_ptr<Display> call(NumlabDisplayEntry entry, std::string_view program_name, int use) {
  if (!entry) return nullptr;
  return std::unique_ptr<Display>(entry(&kHost, program_name.data(), program_name.size(), use));
}

}  // namespace

bool display_module_built(DisplayModule module) {
  return module_file(module).built;
}

std::filesystem::path display_module_dir() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || self.empty()) return {};
  return (self.parent_path() / NUMLAB_DISPLAY_MODULE_DIR).lexically_normal();
}

NumlabDisplayEntry load_display_entry(const std::filesystem::path& dir, const char* file, const char* entry) {
  if (dir.empty()) return nullptr;
  const std::string path = (dir / file).string();
  // The file is read before the loader maps it: a damaged one would crash in dlopen.
  // O_NONBLOCK: a FIFO in its place must not hold the run.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // No file: this display is not installed, which is no fault.
    if (errno != ENOENT && errno != ENOTDIR) warn_unusable(path, std::strerror(errno));
    return nullptr;
  }
  const std::string fault = display_module_file_fault(fd, kDisplayInterfaceVersion);
  ::close(fd);
  if (!fault.empty()) {
    warn_unusable(path, fault);
    return nullptr;
  }
  // RTLD_NOW: a module that needs a symbol nobody has fails here, not at a call.
  // Never closed once taken: its libraries keep state (SDL's video, chafa's tables)
  // for the run.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = dlerror();
    warn_unusable(path, shown_setting(why ? why : "it does not load", kShownMessageBytes));
    return nullptr;
  }
  const auto* version = static_cast<const std::uint32_t*>(dlsym(module, "numlab_display_interface_version"));
  void* found = version && *version == kDisplayInterfaceVersion ? dlsym(module, entry) : nullptr;
  if (!found) {
    dlclose(module);
    warn_unusable(path, std::string("its interface version or its entry ") + entry + " is missing");
    return nullptr;
  }
  return reinterpret_cast<NumlabDisplayEntry>(found);
}

const DisplayHost& display_host() {
  return kHost;
}

std::unique_ptr<Display> make_terminal_display(std::string_view program_name, TerminalUse use) {
  static const NumlabDisplayEntry entry = entry_of(DisplayModule::terminal);
  return call(entry, program_name, static_cast<int>(use));
}

std::unique_ptr<Display> make_window_display(std::string_view program_name, WindowUse use) {
  // auto without a display server named: no window can open, so SDL stays unloaded.
  if (use == WindowUse::when_reachable && !desktop_named()) return nullptr;
  static const NumlabDisplayEntry entry = entry_of(DisplayModule::window);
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
