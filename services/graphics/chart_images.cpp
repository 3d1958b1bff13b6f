/*
 * Turns each screen handed in into the chosen chart files, stores them under one number and
 * remembers the first of them. Trouble ends in a line on standard error rather than in a result
 * for the caller, so a caller looks at the saved count or the last saved name to learn how it
 * went.
 */
#include "services/graphics/chart_images.hpp"

#include <unistd.h>

#include <cstring>
#include <vector>

#include "services/console/write_all.hpp"
#include "services/graphics/chart_exports.hpp"
#include "services/graphics/encode_png.hpp"
#include "services/text/cp866.hpp"
#include "services/text/shown_text.hpp"

namespace numlab::graphics {

bool encode_png(const Raster& raster, std::string& png, std::string& error) {
  return encode_screen_png(raster, 1, png, error);
}

// dir_ is declared before files_, so it is copied from dir before the move takes dir's contents;
// swapping the two members would break this.
ChartImageFiles::ChartImageFiles(std::filesystem::path dir, std::string program_name, WriteFunction write,
                                 ChartFileOptions options)
    : dir_(dir),
      files_(std::move(dir), program_name.empty() ? "numlab" : std::move(program_name), std::move(write)),
      options_(options) {
  files_.count_also(chart_file_suffixes());
}

void ChartImageFiles::save(const ScreenView& screen) {
  // Cleared before any return, so a screen that yields no files leaves an empty name and not the
  // previous screen's.
  last_saved_.clear();
  if (!options_.any()) return;
  std::vector<ChartFile> made;
  std::string error, left_out;
  const bool made_them = make_chart_files(screen, options_, made, error, &left_out);
  if (!left_out.empty() && !warned_left_out_) {
    // Once a run: the module stays missing.
    warned_left_out_ = true;
    const char* rest =
        made_them && made.empty() ? "; no chart files are saved\n" : "; the other chart files are saved\n";
    write_all(STDERR_FILENO, "numlab: cannot make " + shown_text(left_out, 400) + rest);
  }
  if (!made_them) {
    warn(error);
    return;
  }
  // Nothing made is no failure, and past this point set.front() has an element.
  if (made.empty()) return;
  std::vector<NewFile> set;
  set.reserve(made.size());
  for (const ChartFile& file : made) set.push_back({file.suffix, file.bytes});
  const SaveOutcome outcome = files_.save(set);
  if (outcome.number == 0) {
    warn(outcome.file, outcome.reason());
    return;
  }
  last_saved_ = (dir_ / files_.name(outcome.number, set.front().suffix)).string();
  ++saved_;
}

// Failures to make files and to store them share warned_, so whichever comes first silences the
// other.
void ChartImageFiles::warn(const std::string& what, const std::string& why) {
  if (warned_) return;
  warned_ = true;
  const std::string reason = why.empty() ? "" : ": " + shown_text(why, 300);
  write_all(STDERR_FILENO,
            "numlab: cannot save a chart (" + shown_text(what, 300) + reason + "); the run goes on\n");
}

}  // namespace numlab::graphics
