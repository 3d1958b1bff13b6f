#pragma once
// The terminal and window displays are modules loaded with dlopen when one of them is
// chosen: a headless run never maps libchafa, SDL2 and the libraries they bring.
// Modules are looked for only beside the program's own file (lib/numlab under the
// folder that holds its bin/), never where the environment or the working folder says:
// outside input does not choose which code runs.

#include <filesystem>

#include "services/graphics/display_host.hpp"

namespace numlab::graphics {

enum class DisplayModule { terminal, window };

// Whether this build made the module (its library was found and it was not left out).
bool display_module_built(DisplayModule module);

// <folder of this program's file>/../lib/numlab, from /proc/self/exe (build and install
// trees alike); empty when the program's file cannot be named.
std::filesystem::path display_module_dir();

// The entry of the module dir/file, which stays loaded for the rest of the run; nullptr
// when the file is missing, does not load, was built for another interface version
// (numlab_display_interface_version) or lacks entry.
NumlabDisplayEntry load_display_entry(const std::filesystem::path& dir, const char* file, const char* entry);

// The program's side of the interface: the table every module it loads is given.
const DisplayHost& display_host();

}  // namespace numlab::graphics
