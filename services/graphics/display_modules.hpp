#pragma once
// The terminal and window displays are modules loaded with dlopen when one of them is
// chosen: a headless run never maps libchafa, SDL2 and the libraries they bring.
// Modules are looked for only beside the program's own file (lib/numlab under the
// folder that holds its bin/), never where the environment or the working folder says:
// outside input does not choose which code runs.

#include <filesystem>

namespace numlab::graphics {

// <folder of this program's file>/../lib/numlab, from /proc/self/exe (build and install
// trees alike); empty when the program's file cannot be named.
std::filesystem::path display_module_dir();

// The address of entry in the module dir/file, which stays loaded for the rest of the
// run; nullptr when the file is missing, does not load (a symbol it needs is not in the
// program) or lacks entry.
void* load_display_entry(const std::filesystem::path& dir, const char* file, const char* entry);

}  // namespace numlab::graphics
