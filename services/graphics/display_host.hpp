#pragma once
// What a display module is given by the program that loads it. A module links only its
// own library (libchafa, SDL2) and the C and C++ runtimes; all it needs of the program
// (the console's wait for Enter, the terminal's modes, the palette, code page 866) comes
// in this table, handed to the module's entry. Both sides carry the interface version
// they were built with (in the module's file too, as a note): the program refuses a
// module of another version as if it were missing, and a module refuses a table of
// another version or size.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/console/console.hpp"
#include "services/graphics/display.hpp"
#include "services/graphics/raster.hpp"

namespace numlab::graphics {

// Raised whenever this table, Display, ScreenView or the entry's arguments change.
// 2: the dialogue's mode and its words for a wait (guided_dialogue, enter_prompt).
inline constexpr std::uint32_t kDisplayInterfaceVersion = 2;

// The ELF note that carries a module's interface version in its file, so that the
// program reads the version before it loads the module (display_module_file.hpp). Each
// module defines one, and the linker puts it in a note segment:
//   [[gnu::used, gnu::section(".note.numlab")]] alignas(4) const DisplayModuleNote note{};
// (alignas keeps the compiler from aligning it further: the note segment is of 4-byte
// alignment.)
inline constexpr char kDisplayModuleNoteName[] = "numlab";
inline constexpr std::uint32_t kDisplayModuleNoteType = 1;
struct DisplayModuleNote {
  std::uint32_t name_size = sizeof kDisplayModuleNoteName;
  std::uint32_t desc_size = sizeof(std::uint32_t);
  std::uint32_t type = kDisplayModuleNoteType;
  char name[8] = {'n', 'u', 'm', 'l', 'a', 'b', '\0', '\0'};  // padded to 4 bytes
  std::uint32_t version = kDisplayInterfaceVersion;
};

using PaletteRgb = Rgb (*)(std::uint8_t color);
using Cp866Decoder = char32_t (*)(unsigned char byte) noexcept;
using Cp866ToUtf8 = std::string (*)(std::string_view text);
using Utf8Appender = void (*)(std::string& out, char32_t code_point);

struct DisplayHost {
  std::uint32_t version = kDisplayInterfaceVersion;
  std::size_t size = sizeof(DisplayHost);

  // The console's wait for Enter (pending input discarded first).
  void (*wait_enter)(const WaitOptions& options) = nullptr;

  // The terminal's modes (services/console/terminal.hpp): what a display changes is
  // recorded there, so that every way out of the program restores it.
  void (*enter_alternate_screen)(int fd) = nullptr;
  void (*leave_alternate_screen)() = nullptr;
  void (*hide_cursor)(int fd) = nullptr;
  void (*show_cursor)() = nullptr;
  // True once after a resize or a return from a stop: the picture is to be drawn anew.
  bool (*take_redraw)() noexcept = nullptr;

  // Colour number -> RGB.
  PaletteRgb palette_rgb = nullptr;

  // Code page 866, the character set of the screen's texts.
  Cp866Decoder cp866_to_unicode = nullptr;
  Cp866ToUtf8 cp866_to_utf8 = nullptr;
  Utf8Appender append_utf8 = nullptr;

  // Whether this run has the guided dialogue (asked at each chart: the entry wrapper
  // sets the mode once, before any). There a display that covers the console says what
  // its wait is for, in the console's words (ASCII): enter_prompt.
  bool (*guided_dialogue)() = nullptr;
  std::string_view enter_prompt;
};

// Whether a module built with this header can work with the table it is given.
inline bool host_fits(const DisplayHost* host) {
  return host != nullptr && host->version == kDisplayInterfaceVersion && host->size == sizeof(DisplayHost);
}

// How the program asks for a display; passed to the module's entry as the enumerator's
// number.
enum class TerminalUse {
  any,          // NUMLAB_GRAPHICS=terminal, or auto's last choice on a terminal
  images_only,  // auto's first choice: only if the terminal shows real images
};
enum class WindowUse {
  any,             // NUMLAB_GRAPHICS=window: open() fails when no window can be had
  when_reachable,  // auto: only if a display server is reachable and a window opens
};

}  // namespace numlab::graphics

extern "C" {
// Exported by every module: the kDisplayInterfaceVersion it was built with.
extern const std::uint32_t numlab_display_interface_version;

// A module's entry (numlab_terminal_display_entry, numlab_window_display_entry): its
// display for the use given, handed over to the caller; nullptr when it is not available
// for that use, or when host does not fit the module.
using NumlabDisplayEntry = numlab::graphics::Display* (*)(const numlab::graphics::DisplayHost* host,
                                                          const char* program_name, std::size_t name_length,
                                                          int use);
}
