#pragma once
// A display module's file, checked before dlopen maps it. The loader maps a file's
// segments as they are: one that lies past the end of a file cut short (an install or a
// copy that did not finish) is mapped all the same, and the first touch of it ends the
// program with SIGBUS inside dlopen. Reading the file's headers with plain reads finds
// that first, and the interface version note (display_host.hpp) tells a module of another
// version before any of its code runs.

#include <cstdint>
#include <string>

namespace numlab::graphics {

// Empty when the file open on fd is an ELF shared object for this program's machine
// whose program headers and segments all lie inside the file, with a loadable segment,
// a dynamic section, and the interface version note of version; else why not, in a few
// words for a warning. Reads the file, never maps it.
std::string display_module_file_fault(int fd, std::uint32_t version);

}  // namespace numlab::graphics
