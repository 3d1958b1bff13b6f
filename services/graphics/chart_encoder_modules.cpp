#include "services/graphics/chart_encoder_modules.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "services/graphics/display_module_file.hpp"
#include "services/graphics/display_modules.hpp"
#include "services/text/setting_text.hpp"

namespace numlab::graphics {
namespace {

// File names and messages in a warning: long enough for a path of the build tree.
constexpr std::size_t kShownMessageBytes = 240;

template <typename Table>
struct Loaded {
  const Table* table = nullptr;
  std::string why;
};

// The table the module's entry gives, checked against the program's interface version
// first in the file (before the loader maps it: a file cut short would crash in dlopen)
// and then in the loaded module.
template <typename Table>
Loaded<Table> load(const char* file, const char* entry_name) {
  const std::filesystem::path dir = display_module_dir();
  if (dir.empty()) return {nullptr, "the program's own file cannot be named"};
  const std::string path = (dir / file).string();
  const std::string shown = shown_setting(path, kShownMessageBytes);
  // O_NONBLOCK: a FIFO in its place must not hold the run.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {nullptr, shown + ": " + std::strerror(errno)};
  const std::string fault = display_module_file_fault(fd, kChartEncoderInterfaceVersion);
  ::close(fd);
  if (!fault.empty()) return {nullptr, shown + ": " + fault};
  // RTLD_NOW: a module that needs a symbol nobody has fails here, not at a call.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = dlerror();
    return {nullptr, shown + ": " + shown_setting(why ? why : "it does not load", kShownMessageBytes)};
  }
  const auto* version =
      static_cast<const std::uint32_t*>(dlsym(module, "numlab_chart_encoder_interface_version"));
  using Entry = const Table* (*)();
  void* found = version && *version == kChartEncoderInterfaceVersion ? dlsym(module, entry_name) : nullptr;
  const Table* table = found ? reinterpret_cast<Entry>(found)() : nullptr;
  if (!encoder_fits(table)) {
    dlclose(module);
    return {nullptr, shown + ": its interface version or its entry " + entry_name + " is missing"};
  }
  return {table, ""};
}

}  // namespace

const PngEncoder* png_encoder(std::string& why) {
  static const Loaded<PngEncoder> loaded =
      load<PngEncoder>("libnumlab_png_encoder.so", "numlab_png_encoder_entry");
  why = loaded.why;
  return loaded.table;
}

const VectorEncoder* vector_encoder(std::string& why) {
  static const Loaded<VectorEncoder> loaded =
      load<VectorEncoder>("libnumlab_vector_encoder.so", "numlab_vector_encoder_entry");
  why = loaded.why;
  return loaded.table;
}

}  // namespace numlab::graphics
