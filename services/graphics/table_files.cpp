/*
 * Writes a result table as a numbered CSV file in the directory the environment names, and
 * compiles to an empty function in the browser build.
 */
#include "services/graphics/table_files.hpp"

#ifndef __EMSCRIPTEN__
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "services/console/write_all.hpp"
#include "services/graphics/new_files.hpp"
#include "services/text/shown_text.hpp"
#endif

namespace numlab::graphics {

#ifdef __EMSCRIPTEN__
void save_result_table(std::string_view, const ResultTable&) {}
#else
void save_result_table(std::string_view program_name, const ResultTable& table) {
  const char* dir = std::getenv("NUMLAB_CHARTS");
  // An unset and an empty variable both mean no saving, and return before the statics below are
  // built.
  if (dir == nullptr || *dir == '\0') return;
  // One numbering per run, as for the charts.
  static NumberedFiles files(dir, std::string(program_name.empty() ? "numlab" : program_name) + "-table");
  static bool warned = false;
  const std::string bytes = table.csv();
  const NewFile file{".csv", bytes};
  const SaveOutcome outcome = files.save({&file, 1});
  // Files count from 1, so number 0 marks a failed save; later tables are still tried after the
  // warning.
  if (outcome.number != 0 || warned) return;
  warned = true;
  write_all(STDERR_FILENO, "numlab: cannot save a result table (" + shown_text(outcome.file, 300) + ": " +
                               shown_text(outcome.reason(), 300) + "); the run goes on\n");
}
#endif

}  // namespace numlab::graphics
