/*
 * Makes any parent directory, then writes the text byte for byte; failure to open, write or close
 * throws.
 */
#include "report_file.h"

#include <fstream>
#include <stdexcept>

namespace suite {

namespace fs = std::filesystem;

void write_report_file(const fs::path& file, const std::string& text) {
  if (file.has_parent_path()) fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << text;
  // Closing flushes what is buffered, so the check below sees late write errors too.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace suite
