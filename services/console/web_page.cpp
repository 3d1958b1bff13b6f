/*
 * Bridges the program's memory and the page's JavaScript object. Text crosses as an address and a
 * byte count, which the script decodes from the heap as UTF-8; answers come back as plain
 * integers. Console output gathers in one shared buffer until send() passes it on, so a caller
 * that waits for a key sends first.
 */
#include "services/console/web_page.hpp"

#include <emscripten.h>

// clang-format off
EM_ASYNC_JS(int, numlab_page_next_key, (int wait), {
  return await Module.numlabPage.nextKey(wait);
});
EM_JS(int, numlab_page_echo, (), {
  return Module.numlabPage.echo ? 1 : 0;
});
EM_JS(void, numlab_page_input_line, (const char* text, int size), {
  Module.numlabPage.writeInput(new TextDecoder().decode(HEAPU8.subarray(text, text + size)));
});
// The -1 keeps a page without a script apart from one whose script is empty (0).
EM_JS(int, numlab_page_script_size, (), {
  const script = Module.numlabPage.script;
  return script ? script.length : -1;
});
EM_JS(void, numlab_page_script_copy, (char* out), {
  HEAPU8.set(Module.numlabPage.script, out);
});
EM_JS(void, numlab_page_console_text, (const char* text, int size), {
  Module.numlabPage.write(new TextDecoder().decode(HEAPU8.subarray(text, text + size)));
});
EM_JS(void, numlab_page_error_line, (const char* text, int size), {
  Module.numlabPage.writeError(new TextDecoder().decode(HEAPU8.subarray(text, text + size)));
});
EM_JS(void, numlab_page_exit_code, (int code), {
  Module.numlabPage.exited(code);
});
// clang-format on

namespace numlab::web {

int next_key(Wait wait) {
  return numlab_page_next_key(static_cast<int>(wait));
}

bool echo_scripted_input() {
  return numlab_page_echo() != 0;
}

void show_input_line(std::string_view utf8) {
  numlab_page_input_line(utf8.data(), static_cast<int>(utf8.size()));
}

// The size is asked for first, because the copy writes straight into the string and needs that
// many bytes ready. An empty script gives an empty string, not nullopt.
std::optional<std::string> scripted_input() {
  const int size = numlab_page_script_size();
  if (size < 0) return std::nullopt;
  std::string script(static_cast<std::size_t>(size), '\0');
  if (size > 0) numlab_page_script_copy(script.data());
  return script;
}

void show_console_text(std::string_view utf8) {
  if (!utf8.empty()) numlab_page_console_text(utf8.data(), static_cast<int>(utf8.size()));
}

void show_error_line(std::string_view utf8) {
  numlab_page_error_line(utf8.data(), static_cast<int>(utf8.size()));
}

void show_exit_code(int code) {
  numlab_page_exit_code(code);
}

// Cleared once shown, so that a second call in a row shows nothing.
void PendingText::send() {
  show_console_text(text_);
  text_.clear();
}

PendingText& pending_text() {
  static PendingText text;
  return text;
}

}  // namespace numlab::web
