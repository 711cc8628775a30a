// Writing a report's file (verify's JSON and JUnit): its directory made,
// then its text written whole.
#pragma once

#include <filesystem>
#include <string>

namespace suite {

// Throws std::runtime_error ("cannot write <file>") when it cannot.
void write_report_file(const std::filesystem::path& file, const std::string& text);

}  // namespace suite
