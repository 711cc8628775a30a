/*
 * Turns a run's results into one HTML string and writes it to disk. lay_out first indexes the
 * results, configuration and manifests into a Layout; the section builders then only read it and
 * return fragments, which report_page_html joins in page order. The Layout keeps pointers into the
 * results vector, so that vector must stay alive and unchanged until the page is built. Names,
 * reasons and facts are escaped where they enter the markup, not earlier, so the Layout holds
 * plain text.
 */
#include "report_page.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

#include "atomic_file.h"
#include "labels.h"
#include "level_shapes.h"
#include "manifest.h"
#include "page_text.h"
#include "run_phrases.h"
#include "sha256.h"
#include "test_results.h"
#include "text.h"

namespace suite {
namespace fs = std::filesystem;
using nlohmann::json;

// Works byte by byte; UTF-8 sequences pass through intact, since none of their bytes equals one of
// the five characters replaced. Apply it once per text: a second pass would turn "&lt;" into
// "&amp;lt;", which the browser shows as "&lt;".
std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

namespace {

std::string base64(const std::string& bytes) {
  // Base64 takes 4 characters for every 3 bytes begun, and EVP_EncodeBlock adds a NUL after them,
  // hence the + 1. For 4 bytes this is 4 * 2 + 1 = 9, of which 8 are text.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  // The returned length leaves out the NUL, so this cuts it off; otherwise it would land inside
  // the page's data URI.
  out.resize(static_cast<size_t>(n));
  return out;
}

// A list's items, each as the manifest spells it, on one line.
std::string words_of(const json& words) {
  std::vector<std::string> out;
  // dump() would put quotes round a string, so strings are taken as they are and only other values
  // are shown as JSON text.
  for (const auto& w : words) out.push_back(w.is_string() ? w.get<std::string>() : w.dump());
  return join(out, " ");
}

// Keeps three cases apart for the reader: a key the manifest lacks is "not recorded", an empty
// list is "none", and a false flag is "no".
std::string fact_text(const json& entry, const std::string& key) {
  if (!entry.contains(key)) return "not recorded";
  const json& v = entry.at(key);
  if (v.is_boolean()) return v.get<bool>() ? "yes" : "no";
  if (v.is_array()) return v.empty() ? "none" : words_of(v);
  if (v.is_string()) return v.get<std::string>();
  // Only an unsigned number gets the unit; a size of another numeric type falls through to its
  // plain JSON text.
  if (key == manifest_key::size && v.is_number_unsigned()) return std::to_string(v.get<unsigned long long>()) + " bytes";
  return v.dump();
}

// The binary's facts as the manifest records them.
const std::vector<std::pair<std::string, std::string>> kFacts = {
    {manifest_key::compiler, "compiler"},      {manifest_key::compiler_version, "version"},
    {manifest_key::compile_flags, "compile flags"}, {manifest_key::link_flags, "link flags"},
    {manifest_key::pie, "PIE"},                {manifest_key::static_, "static"},
    {manifest_key::stripped, "stripped"},      {manifest_key::size, "size"},
    {manifest_key::sha256, "SHA-256"},         {manifest_key::source, "source"},
    {manifest_key::machine, "machine"},        {manifest_key::needed, "needs"}};

// The binary's facts, in a cell's details.
std::string facts_list(const json& entry) {
  std::string out = "<dl class=\"facts\">";
  // Goes through kFacts rather than the entry's own keys, so each binary lists the same facts in
  // the same order, and a missing one is still shown, as not recorded.
  for (const auto& [key, label] : kFacts)
    out += "<dt>" + html_escape(label) + "</dt><dd>" + html_escape(fact_text(entry, key)) + "</dd>";
  return out + "</dl>";
}

// One distinct image with every file name that carries it, so identical files are embedded once
// and share a caption.
struct Picture {
  std::vector<std::string> names;  // the files with these bytes
  std::string bytes;
};

// The PNGs kept for one deliverable, identical files once.
std::vector<Picture> pictures_of(const fs::path& dir) {
  std::vector<Picture> pictures;
  // A deliverable whose tests kept nothing has no directory, which is normal and gives an empty
  // list.
  if (!fs::is_directory(dir)) return pictures;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file() && entry.path().extension() == ".png") files.push_back(entry.path());
  // Directory iteration has no fixed order; sorting keeps the page the same between runs and
  // settles the order of names in a caption.
  std::sort(files.begin(), files.end());
  std::map<std::string, size_t> by_hash;
  for (const auto& f : files) {
    // The size is the index the next picture will get, and emplace keeps the old index when the
    // hash is known. With a.png and b.png alike and c.png different, the indexes are 0, 0 and 1,
    // giving two pictures, the first with two names.
    auto [it, added] = by_hash.emplace(sha256_file(f), pictures.size());
    // The bytes are held in memory only for the first file with a given hash.
    if (added) pictures.push_back({{}, read_file(f)});
    pictures[it->second].names.push_back(f.filename().string());
  }
  return pictures;
}

// What ran a result's cases, as the page shows it.
struct RunnerShown {
  std::string words;    // "" when the result does not say
  std::string version;
  // The full wording, used in tooltips and details: the words, then the version in brackets when
  // there is one, such as "natively (native)".
  std::string text() const {
    if (words.empty() && version.empty()) return "runner not recorded";
    return (words.empty() ? std::string("natively") : words) + (version.empty() ? "" : " (" + version + ")");
  }
  // Its program's name alone, for a column's head: the emulator's, also
  // where it runs under setarch (a target's emulator prefix), whose own
  // name would say nothing of what runs the programs.
  std::string program() const {
    if (words.empty()) return "not recorded";
    // With no space in the words, find gives npos and substr takes the whole string.
    std::string first = words.substr(0, words.find(' '));
    // Skips setarch's own options by looking for the first later word that starts with a slash:
    // "setarch -R /opt/emu -x" gives "/opt/emu", then "emu". If there is no such word, the name
    // stays setarch.
    if (fs::path(first).filename() == "setarch")
      if (size_t at = words.find(" /"); at != std::string::npos) first = words.substr(at + 1, words.find(' ', at + 1) - at - 1);
    return fs::path(first).filename().string();
  }
  // Compares the words, then the version, so the same program in two versions counts as two
  // runners, both when they are listed and when marks are outlined.
  auto operator<=>(const RunnerShown&) const = default;
};

// The one place the page takes a result's runner from: the result's model,
// which the result file's "runner" filled in (words empty: natively).
RunnerShown runner_of(const TestResult& r) {
  RunnerShown out;
  for (const auto& word : r.runner.words) out.words += (out.words.empty() ? "" : " ") + word;
  // An empty word list means the program ran directly. Filling it in here keeps RunnerShown's "not
  // recorded" wording from applying to such a result.
  if (out.words.empty()) out.words = "natively";
  out.version = r.runner.version;
  return out;
}

// The matrix's layout: a column per target (every declared one, then any
// that only the results name), a row per deliverable (every declared one,
// then any other a result names), and in each cell a mark per build of the
// deliverable on that target: the primary build always, each variant (the
// tree's, in the target's order, then any other, such as a user's) where
// the run has its result.
struct Layout {
  std::vector<std::string> targets;
  std::map<std::string, std::vector<std::string>> builds;  // by target: "" (primary), then variants
  std::vector<std::string> rows;
  // Borrowed pointers into the caller's results vector; a build with no result has no entry here.
  std::map<std::tuple<std::string, std::string, std::string>, const TestResult*> results;  // (deliverable, target, variant)
  std::map<std::pair<std::string, std::string>, std::map<std::string, json>> manifests;  // (target, variant): by deliverable
  // The first runner in a target's list is the one its other results are compared with in
  // build_mark.
  std::map<std::string, std::vector<RunnerShown>> runners;  // by target, each once, in the order first seen
  std::map<const TestResult*, RunnerShown> runner_of_result;
  std::map<std::string, std::string> marks;  // each build's mark, by variant ("" the primary)
  // The optimisation levels' builds: by variant, its compiler; they are
  // shown apart in each cell, a line per compiler, marked by their level.
  std::map<std::string, std::string> level_compiler;
  std::vector<std::string> level_compilers;  // in the order first seen
};

// A linear search that keeps the order of first sight, which a set would lose by sorting.
void add_once(std::vector<std::string>& list, const std::string& item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// Each build's mark: "P" for the primary, and for a variant its first
// letter with any digits it ends in (clang16: c16); where two would look
// alike, each takes the first letter in which it differs from the others
// as a second (static and stripped: sa, sr).
std::map<std::string, std::string> build_marks(const std::set<std::string>& variants) {
  auto digits_of = [](const std::string& v) {
    // Stops at index 1, so the first character is never counted as a digit and is not repeated in
    // the mark: "clang16" gives "16", and "64" gives only "4".
    size_t start = v.size();
    while (start > 1 && std::isdigit(static_cast<unsigned char>(v[start - 1]))) --start;
    return v.substr(start);
  };
  // Groups the variants by their short mark; a group of one keeps it, and only larger groups need
  // a further letter.
  std::map<std::string, std::vector<std::string>> by_mark;
  for (const auto& v : variants) by_mark[v.substr(0, 1) + digits_of(v)].push_back(v);
  std::map<std::string, std::string> out{{"", "P"}};
  for (const auto& [mark, names] : by_mark) {
    for (const auto& v : names) {
      if (names.size() == 1) {
        out[v] = mark;
        continue;
      }
      // Moves past the characters that all names of the group share, and stops where one differs
      // or has ended. For static and stripped, index 1 is "t" in both and index 2 is "a" against
      // "r", hence sa and sr.
      size_t i = 1;
      while (i < v.size() && std::all_of(names.begin(), names.end(), [&](const std::string& other) {
               return other == v || (i < other.size() && other[i] == v[i]);
             }))
        ++i;
      // When the name ends before any difference, as "st" does beside "static", the rest of the
      // name is used instead of one letter. The digits are added again, so clang14 and cross14
      // become cl14 and cr14.
      out[v] = v.substr(0, 1) + (i < v.size() ? v.substr(i, 1) : v.substr(1)) + digits_of(v);
    }
  }
  return out;
}

// The order of steps matters: builds are gathered from the configuration and the results first,
// level variants are then set aside, and only after that are marks chosen. Manifests come last, as
// they are looked up for the finished list of builds.
Layout lay_out(const SuiteConfig& config, const std::vector<TestResult>& results) {
  Layout layout;
  std::set<std::string> variants;
  for (const auto& t : config.targets) {
    layout.targets.push_back(t.target);
    // The primary build goes in first, which keeps it at the front of each cell.
    layout.builds[t.target].push_back("");
    for (const auto& v : t.variants) layout.builds[t.target].push_back(v), variants.insert(v);
  }
  std::map<std::string, std::set<std::string>> others;  // variants only the results name, by target
  for (const auto& r : results) {
    add_once(layout.targets, r.target);
    // A target that the configuration lacks has no builds yet, so its primary slot is made here,
    // before any variant is added.
    if (layout.builds[r.target].empty()) layout.builds[r.target].push_back("");
    // A declared variant is already in this list; the others wait in a set, which sorts them and
    // drops repeats before they are appended.
    auto& builds = layout.builds[r.target];
    if (!r.variant.empty() && std::find(builds.begin(), builds.end(), r.variant) == builds.end())
      others[r.target].insert(r.variant);
    variants.insert(r.variant);
  }
  for (const auto& [target, names] : others)
    for (const auto& v : names) layout.builds[target].push_back(v);
  // build_marks gives the primary its "P" itself, so the empty name must not reach it as a
  // variant, where it would get an empty mark.
  variants.erase("");
  // Level variants are taken out before build_marks, so that they cannot force longer marks on the
  // ordinary variants. The iterator moves on either by ++ or by what erase returns, never both.
  for (auto it = variants.begin(); it != variants.end();) {
    auto v = config.variants.find(*it);
    // A variant that the configuration does not know, such as a user's, stays with the ordinary
    // ones.
    if (v == config.variants.end() || v->second.level.empty()) {
      ++it;
      continue;
    }
    layout.level_compiler[*it] = v->second.compiler;
    it = variants.erase(it);
  }
  // Walks the targets' declared order, since level_compiler is a map sorted by variant name and
  // could not give the order of the lines.
  for (const auto& t : config.targets)
    for (const auto& v : t.variants)
      if (auto c = layout.level_compiler.find(v); c != layout.level_compiler.end()) add_once(layout.level_compilers, c->second);
  layout.marks = build_marks(variants);
  // Level marks may repeat, for example "2" under two compilers; the line they stand on tells them
  // apart. The level needs at least two characters, or substr throws.
  for (const auto& [v, compiler] : layout.level_compiler)
    layout.marks[v] = config.variants.at(v).level.substr(2);  // -O2: 2, -Os: s
  for (const auto& [name, d] : config.deliverables) layout.rows.push_back(name);
  for (const auto& r : results) add_once(layout.rows, r.deliverable);
  for (const auto& r : results) {
    // Takes the address of the vector's own element, so r must stay a reference. If two results
    // name the same build, the later one takes the place.
    layout.results[{r.deliverable, r.target, r.variant}] = &r;
    RunnerShown runner = runner_of(r);
    auto& seen = layout.runners[r.target];
    // Runners are collected in the order of the results, so a target's first result decides which
    // runner counts as its usual one. The move below must come after this comparison and copy.
    if (std::find(seen.begin(), seen.end(), runner) == seen.end()) seen.push_back(runner);
    layout.runner_of_result[&r] = std::move(runner);
  }
  // Only declared targets have a stage directory to look in. Where no manifest is read, the
  // details simply lack the facts; where one is, the entries are kept by value and outlive it.
  for (const auto& t : config.targets)
    for (const auto& v : layout.builds[t.target])
      if (auto manifest = Manifest::read(t.stage_dir_of(v)))
        for (const auto& b : manifest->binaries())
          layout.manifests[{t.target, v}][b.at(manifest_key::deliverable).get<std::string>()] = b;
  return layout;
}

// A build's mark by its result's status (or its lack of one): its class on
// the page and the word it shows.
struct MarkStatus {
  const char* css;   // pass, fail, skip, none
  const char* word;
};

// A null result means the run has none for this build. The css word also steers matrix_html, which
// compares it with "fail" and "none", so the two must change together.
MarkStatus mark_status(const TestResult* r) {
  if (!r) return {"none", "no result"};
  switch (r->status.value) {
    case ResultStatus::pass: return {"pass", "pass"};
    case ResultStatus::fail: return {"fail", "FAIL"};
    case ResultStatus::skipped: return {"skip", "skip"};
  }
  // Reached only if the status holds a value outside the enumerators.
  return {"none", "no result"};
}

// The builds a cell of the matrix shows, with their results: the primary
// build always (with its result or none), a variant where the run has its
// result.
std::vector<std::pair<std::string, const TestResult*>> cell_builds(const Layout& layout, const std::string& name,
                                                                    const std::string& target) {
  std::vector<std::pair<std::string, const TestResult*>> out;
  // at() throws for an unknown target, but lay_out gives every target in the layout a list of
  // builds.
  for (const auto& v : layout.builds.at(target)) {
    const TestResult* r = nullptr;
    if (auto it = layout.results.find({name, target, v}); it != layout.results.end()) r = it->second;
    // A missing variant is left out silently, while a missing primary is kept with a null result,
    // so it shows as a gap.
    if (!r && !v.empty()) continue;
    out.emplace_back(v, r);
  }
  return out;
}

// How many marks of each kind the matrix shows.
struct MarkCounts {
  int pass = 0, fail = 0, skip = 0, none = 0;
};

// Walks the same cell_builds as matrix_html, so the totals agree with the marks drawn. It counts
// builds, not cells: a passing primary and a failing variant in one cell add one pass and one
// fail.
MarkCounts count_marks(const Layout& layout) {
  MarkCounts counts;
  for (const auto& name : layout.rows)
    for (const auto& t : layout.targets)
      for (const auto& [v, r] : cell_builds(layout, name, t)) {
        // The null check comes first because the other branches read the result; only a primary
        // build can arrive here without one.
        if (!r) ++counts.none;
        else if (r->status == ResultStatus::pass) ++counts.pass;
        else if (r->status == ResultStatus::fail) ++counts.fail;
        else ++counts.skip;
      }
  return counts;
}

// One build's mark, and its part of the cell's details.
struct Mark {
  std::string css;  // as mark_status gives it
  std::string html;
  std::string details;
};

// Both r and entry may be null, independently: a build can have a result but no manifest entry, or
// facts but no result.
Mark build_mark(const Layout& layout, const std::string& target, const std::string& variant, const TestResult* r,
                const json* entry) {
  Mark m;
  const MarkStatus shown = mark_status(r);
  m.css = shown.css;
  const std::string status = shown.word;
  std::string title;
  const std::string build = variant.empty() ? "primary" : variant;
  std::string classes = "mark " + m.css;
  if (r && !r->narrowed.empty()) classes += " narrowed";
  const RunnerShown* runner = nullptr;
  if (r) {
    // Set only when there is a result, so it also decides below whether the details name a runner.
    runner = &layout.runner_of_result.at(r);
    // A result run otherwise than the target's first runner is outlined.
    if (auto it = layout.runners.find(target); it != layout.runners.end() && !(it->second.front() == *runner))
      classes += " runner";
  }
  // The tooltip holds the summary as plain text and is escaped as a whole when it goes into the
  // attribute.
  title = build + ": " + status + (r ? ": " + r->summary : "");
  m.html = "<span class=\"" + classes + "\" title=\"" + html_escape(title) + "\">" + html_escape(layout.marks.at(variant)) +
           "</span>";
  std::ostringstream d;
  d << "<div class=\"build\"><b>" << html_escape(build) << "</b>: <span class=\"status\">" << html_escape(status)
    << "</span>";
  // A failure or skip gets its summary as a block of its own, as the reason; a pass shows it on
  // the status line.
  if (r && r->status != ResultStatus::pass) d << "<div class=\"reason\">" << html_escape(r->summary) << "</div>";
  if (r && r->status == ResultStatus::pass) d << " <span class=\"summary\">" << html_escape(r->summary) << "</span>";
  if (r && !r->narrowed.empty()) {
    d << "<ul class=\"narrowed\">";
    for (const auto& n : r->narrowed)
      d << "<li>narrowed" << (n.shape.empty() ? "" : " " + html_escape(n.shape)) << ": " << html_escape(n.reason)
        << "</li>";
    d << "</ul>";
  }
  if (r && !r->shapes.empty()) {
    d << "<ul class=\"shapes\">";
    for (const auto& s : r->shapes)
      d << "<li class=\"" << (s.made ? "made" : "not-made") << "\">" << html_escape(s.shape) << ": "
        << (s.made ? "made" : "not made: " + html_escape(s.detail)) << "</li>";
    d << "</ul>";
  }
  if (runner) d << "<div class=\"runner\">ran under " << html_escape(runner->text()) << "</div>";
  // Shown even without a result, so a binary that was built but not run can still be examined.
  if (entry) d << facts_list(*entry);
  d << "</div>";
  m.details = d.str();
  return m;
}

// Builds each row from cell_builds, asking build_mark for the short mark and the details, and
// places both in one expandable cell.
std::string matrix_html(const Layout& layout, const std::set<std::string>& pictured) {
  std::ostringstream matrix;
  matrix << "<table class=\"matrix\" id=\"matrix\">\n<thead><tr><th scope=\"col\">deliverable</th>";
  for (const auto& t : layout.targets) matrix << "<th scope=\"col\" class=\"target\">" << html_escape(t) << "</th>";
  matrix << "</tr>\n<tr class=\"runners\"><th scope=\"row\">runner</th>";
  for (const auto& t : layout.targets) {
    // The head shows only program names, such as "natively + valgrind", and keeps the full
    // commands and versions for the tooltip.
    std::string text, full;
    if (auto it = layout.runners.find(t); it != layout.runners.end())
      for (const auto& runner : it->second)
        text += (text.empty() ? "" : " + ") + runner.program(), full += (full.empty() ? "" : "; ") + runner.text();
    matrix << "<th title=\"" << html_escape(full) << "\">" << html_escape(text) << "</th>";
  }
  matrix << "</tr></thead>\n<tbody>\n";
  for (const auto& name : layout.rows) {
    // Cells are buffered because the row's opening tag carries the problem class, which is known
    // only after all of them are built.
    std::ostringstream cells;
    bool problem = false;
    for (const auto& t : layout.targets) {
      // Only a failure or a missing result replaces this starting value. The primary comes first
      // and is the only build that can lack a result, so a later variant's failure overrides its
      // "none", and later passes do not reset it.
      std::string marks, details, worst = "pass";
      std::map<std::string, std::string> level_marks;  // by compiler
      for (const auto& [v, r] : cell_builds(layout, name, t)) {
        const json* entry = nullptr;
        if (auto m = layout.manifests.find({t, v}); m != layout.manifests.end())
          if (auto e = m->second.find(name); e != m->second.end()) entry = &e->second;
        Mark m = build_mark(layout, t, v, r, entry);
        if (m.css == "fail" || m.css == "none") problem = true, worst = m.css;
        // Level marks are held back by compiler and appended after the ordinary ones as separate
        // lines; the details stay in build order.
        if (auto c = layout.level_compiler.find(v); c != layout.level_compiler.end()) level_marks[c->second] += m.html;
        else marks += m.html;
        details += m.details;
      }
      for (const auto& compiler : layout.level_compilers)
        if (auto it = level_marks.find(compiler); it != level_marks.end())
          marks += "<div class=\"levels\"><span class=\"compiler\">" + html_escape(compiler.substr(0, 1)) + "</span>" +
                   it->second + "</div>";
      cells << "<td class=\"" << worst << "\"><details class=\"cell\"><summary>" << marks
            << "</summary><div class=\"more\"><h4>" << html_escape(name) << " on " << html_escape(t) << "</h4>"
            << details;
      // The link appears only for deliverables with pictures, and its target must match the
      // section id that pictures_html writes.
      if (pictured.contains(name)) cells << "<div><a href=\"#pictures-" << html_escape(name) << "\">pictures</a></div>";
      cells << "</div></details></td>";
    }
    matrix << "<tr" << (problem ? " class=\"problem\"" : "") << "><th scope=\"row\" class=\"deliverable\">"
           << html_escape(name) << "</th>" << cells.str() << "</tr>\n";
  }
  matrix << "</tbody></table>\n";
  return matrix.str();
}

std::string legend_html(const Layout& layout) {
  std::ostringstream out;
  out << "<p id=\"legend\">Builds: ";
  // The map sorts the primary's empty name first. Level variants are passed over here, since the
  // digits and letters they use are explained once below.
  for (const auto& [variant, mark] : layout.marks)
    if (!layout.level_compiler.contains(variant))
      out << "<span class=\"mark pass\">" << html_escape(mark) << "</span>" << (variant.empty() ? "primary" : html_escape(variant))
        << " &#160; ";
  out << "&#8212; <span class=\"mark pass\">P</span>pass <span class=\"mark fail\">P</span>fail "
         "<span class=\"mark skip\">P</span>skip <span class=\"mark none\">P</span>no result "
         "<span class=\"mark pass narrowed\">P</span>a shape narrowed "
         "<span class=\"mark pass runner\">P</span>run under another runner than the column's first. "
         "Click a cell for the reasons, the runner and each binary's facts.";
  // Left out when no target declares a level build, as the matrix then has no such lines.
  if (!layout.level_compilers.empty()) {
    out << " The optimisation levels' builds, a line per compiler (";
    for (size_t i = 0; i < layout.level_compilers.size(); ++i)
      out << (i ? ", " : "") << "<span class=\"compiler\">" << html_escape(layout.level_compilers[i].substr(0, 1))
          << "</span> " << html_escape(layout.level_compilers[i]);
    out << "), each marked by its level: <span class=\"mark pass\">0</span>-O0 ... <span class=\"mark pass\">s</span>-Os.";
  }
  out << "</p>\n";
  return out.str();
}

// Per level and target, how many of the shapes, calls and functions of their
// own that the builds which declare them show, the level's builds show too.
std::string level_shapes_html(const SuiteConfig& config, const Layout& layout, const std::vector<TestResult>& results) {
  // Keyed by variant and target, each entry holding how many shapes were declared and how many
  // were made.
  const auto counts = level_shapes(config, results);
  if (counts.empty()) return "";
  std::vector<std::string> levels;
  // Rows follow the declared order, and a level that several targets share gets one row.
  for (const auto& t : config.targets)
    for (const auto& v : t.variants)
      if (layout.level_compiler.contains(v)) add_once(levels, v);
  std::ostringstream out;
  out << "<h2>Shapes at each level</h2>\n<p>Of the shapes, calls and functions of their own that the deliverables' "
         "builds declare, how many each optimisation level's builds show: a fact of the level, never a failure "
         "(click a cell of the matrix for each one).</p>\n<table class=\"time\" id=\"level-shapes\">\n<thead><tr>"
         "<th>level</th>";
  for (const auto& t : layout.targets) out << "<th>" << html_escape(t) << "</th>";
  out << "</tr></thead>\n<tbody>\n";
  for (const auto& v : levels) {
    out << "<tr><td>" << html_escape(v) << "</td>";
    for (const auto& t : layout.targets) {
      auto it = counts.find({v, t});
      // A dash means no count for this level on this target, which differs from "0/5", where five
      // were declared and none made.
      out << "<td>"
          << (it == counts.end() ? "-" : std::to_string(it->second.made) + "/" + std::to_string(it->second.declared))
          << "</td>";
    }
    out << "</tr>\n";
  }
  out << "</tbody></table>\n";
  return out.str();
}

std::string pictures_html(const std::map<std::string, std::vector<Picture>>& pictures) {
  // With nothing kept, the heading goes too, so the page has no empty section.
  if (pictures.empty()) return "";
  std::ostringstream page;
  page << "<h2>Pictures the tests kept</h2>\n";
  for (const auto& [name, list] : pictures) {
    page << "<section id=\"pictures-" << html_escape(name) << "\"><h3>" << html_escape(name) << "</h3>\n";
    for (const auto& p : list) {
      std::string caption;
      // Joins the names of all files with these bytes, giving captions such as "dimtext.png,
      // reference.png".
      for (const auto& n : p.names) caption += (caption.empty() ? "" : ", ") + n;
      page << "<figure><img src=\"data:image/png;base64," << base64(p.bytes) << "\" alt=\""
           << html_escape(name + ": " + caption) << "\"><figcaption>" << html_escape(caption)
           << "</figcaption></figure>\n";
    }
    page << "</section>\n";
  }
  return page.str();
}

// The results left out of the matrix: checked after the run, or in another.
std::string apart_html(const std::vector<TestResult>& apart) {
  // The whole section is left out when every result belongs to the matrix, unlike the time
  // section, which is always written.
  if (apart.empty()) return "";
  std::ostringstream out;
  out << "<h2>Checked after the run</h2>\n<p>Not in the matrix: each was checked outside the run whose totals "
         "and matrix this page shows.</p>\n<table class=\"apart\" id=\"apart\">\n<thead><tr><th>binary</th>"
         "<th>result</th><th>why apart</th><th>checked</th><th>summary</th></tr></thead>\n<tbody>\n";
  for (const auto& r : apart)
    out << "<tr><td>" << html_escape(run_label(r.target, r.variant, r.deliverable)) << "</td><td>"
        << html_escape(r.status.name()) << "</td><td>" << html_escape(apart_reason(r)) << "</td><td>"
        << html_escape(r.checked.empty() ? "not recorded" : r.checked) << "</td><td>" << html_escape(r.summary)
        << "</td></tr>\n";
  out << "</tbody></table>\n";
  return out.str();
}

// Where the run's time went, by kind, and its wall time.
std::string time_html(const RunTime& time) {
  // Covers the time by kind in a table, then one line of wall times per run.
  std::ostringstream out;
  out << "<h2>Where the run's time went</h2>\n<table class=\"time\" id=\"time\">\n<thead><tr><th>kind</th>"
         "<th>time</th></tr></thead>\n<tbody>\n";
  for (const auto& [kind, seconds] : time.seconds)
    out << "<tr><td>" << html_escape(kind_name(kind)) << "</td><td>" << html_escape(duration_text(seconds))
        << "</td></tr>\n";
  // Takes the total from the record instead of adding the rows above, which can include the build
  // step and so need not add up to it.
  out << "<tr class=\"sum\"><td>every test together</td><td>" << html_escape(duration_text(time.test_seconds))
      << "</td></tr>\n</tbody></table>\n<p class=\"note\">Each test's seconds from the JUnit file; shapes from "
         "the checks' own records, out of their cases' time; the build step's wall time from the run's record.</p>\n";
  // The run is named only when there are several. Build and test times are optional, and a missing
  // one is put in words so that it is not taken for zero seconds.
  for (const auto& wall : time.walls)
    out << "<p class=\"wall\">Wall time" << html_escape(time.walls.size() > 1 ? " of " + wall.run : "") << ": build "
        << html_escape(wall.build ? duration_text(*wall.build) : "not timed") << ", tests "
        << html_escape(wall.tests ? duration_text(*wall.tests) : "not ended") << "</p>\n";
  return out.str();
}

}  // namespace

std::string report_page_html(const ReportPageInputs& inputs) {
  const SuiteConfig& config = inputs.config;
  const Layout layout = lay_out(config, inputs.run.results);
  std::map<std::string, std::vector<Picture>> pictures;
  // Looks only in directories named after a row of the matrix. Empty lists are dropped, so a
  // deliverable without pictures gets neither a section nor a link.
  for (const auto& name : layout.rows)
    if (auto p = pictures_of(inputs.artifacts_dir / name); !p.empty()) pictures[name] = std::move(p);
  std::set<std::string> pictured;
  for (const auto& [name, list] : pictures) pictured.insert(name);
  const MarkCounts marks = count_marks(layout);
  const std::string matrix = matrix_html(layout, pictured);

  const std::string left_to_full = left_to_full_text(config);
  std::ostringstream page;
  // Style and scripts go in unescaped, because browsers do not decode entities inside those
  // elements. The error script stands in the head, ahead of everything it might report on, and the
  // main script at the end of the body, when the elements before it exist.
  page << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       << "<title>Sample-program corpus: test report</title>\n<style>" << kReportStyle << "</style>\n<script>"
       << kReportErrorScript << "</script>\n</head>\n<body>\n"
       << "<h1>Sample-program corpus: test report</h1>\n<pre id=\"page-errors\"></pre>\n"
       << "<p>Every test of the run: <span id=\"counts\">"
       << counts_text(inputs.counts.passed, inputs.counts.failed, inputs.counts.skipped) << "</span></p>\n"
       << "<p id=\"cells\">The matrix, a mark per build: " << marks.pass << " pass, " << marks.fail << " fail, "
       << marks.skip << " skip, " << marks.none << " without a result. Results of <span id=\"run\">"
       << html_escape(runs_text(inputs.run.runs)) << "</span>.</p>\n"
       << (left_to_full.empty() ? "" : "<p id=\"left-to-full\">" + html_escape(left_to_full) + ".</p>\n")
       << legend_html(layout)
       << "<p><label><input type=\"checkbox\" id=\"only-problems\"> only rows with a failure or a missing "
          "result</label></p>\n"
       << matrix << level_shapes_html(config, layout, inputs.run.results) << apart_html(inputs.run.apart) << time_html(inputs.time) << pictures_html(pictures) << "<script>"
       << kReportScript << "</script>\n</body>\n</html>\n";
  return page.str();
}

void write_report_page(const ReportPageInputs& inputs, const fs::path& file) {
  // The whole page is built before the disk is touched, so an exception while building leaves an
  // earlier page as it was.
  const std::string html = report_page_html(inputs);
  // A bare file name has no parent path, and creating a directory from an empty path would fail.
  if (file.has_parent_path()) fs::create_directories(file.parent_path());
  write_atomically(file, html);
}

}  // namespace suite
