#include "report_page.h"

#include <openssl/evp.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

#include "labels.h"
#include "manifest.h"
#include "sha256.h"
#include "test_results.h"

namespace suite {
namespace fs = std::filesystem;
using nlohmann::json;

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

// One column of the matrix: a target's primary build or one of its variants.
struct Column {
  std::string target;
  std::string variant;  // "" for the primary build
  std::string label() const { return build_label(target, variant); }
  auto operator<=>(const Column&) const = default;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string base64(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string join(const json& words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : " ") + (w.is_string() ? w.get<std::string>() : w.dump());
  return out;
}

std::string fact_text(const json& entry, const std::string& key) {
  if (!entry.contains(key)) return "not recorded";
  const json& v = entry.at(key);
  if (v.is_boolean()) return v.get<bool>() ? "yes" : "no";
  if (v.is_array()) return v.empty() ? "none" : join(v);
  if (v.is_string()) return v.get<std::string>();
  if (key == "size" && v.is_number_unsigned()) return std::to_string(v.get<unsigned long long>()) + " bytes";
  return v.dump();
}

// The binary's facts as the manifest records them: a line each for the
// cell's title (hover) and a list in its <details> (click).
const std::vector<std::pair<std::string, std::string>> kFacts = {
    {"compiler", "compiler"},        {"compiler_version", "version"}, {"compile_flags", "compile flags"},
    {"link_flags", "link flags"},    {"pie", "PIE"},                  {"static", "static"},
    {"stripped", "stripped"},        {"size", "size"},                {"sha256", "SHA-256"},
    {"source", "source"},            {"machine", "machine"},          {"needed", "needs"}};

std::string facts_title(const json& entry) {
  std::string out;
  for (const auto& [key, label] : kFacts) out += label + ": " + fact_text(entry, key) + "\n";
  return out;
}

std::string facts_details(const json& entry) {
  std::string out = "<details class=\"facts\"><summary>binary</summary><dl>";
  for (const auto& [key, label] : kFacts)
    out += "<dt>" + html_escape(label) + "</dt><dd>" + html_escape(fact_text(entry, key)) + "</dd>";
  return out + "</dl></details>";
}

struct Picture {
  std::vector<std::string> names;  // the files with these bytes
  std::string bytes;
};

// The PNGs kept for one deliverable, identical files once.
std::vector<Picture> pictures_of(const fs::path& dir) {
  std::vector<Picture> pictures;
  if (!fs::is_directory(dir)) return pictures;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file() && entry.path().extension() == ".png") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::map<std::string, size_t> by_hash;
  for (const auto& f : files) {
    auto [it, added] = by_hash.emplace(sha256_file(f), pictures.size());
    if (added) pictures.push_back({{}, read_file(f)});
    pictures[it->second].names.push_back(f.filename().string());
  }
  return pictures;
}

const char* kStyle = R"(
body { font: 14px/1.4 sans-serif; margin: 1.5em; color: #222; }
h1 { font-size: 1.4em; margin: 0 0 .3em; }
#counts { font-size: 1.15em; font-weight: bold; }
table.matrix { border-collapse: collapse; margin: 1em 0; }
.matrix th, .matrix td { border: 1px solid #bbb; padding: 3px 6px; vertical-align: top; }
.matrix thead th { background: #eee; position: sticky; top: 0; }
.matrix tbody th { text-align: left; font-family: monospace; white-space: nowrap; }
.matrix td { max-width: 13em; font-size: 12px; }
.matrix td .status { font-weight: bold; }
td.pass { background: #dff0d8; }
td.fail { background: #f2b8b8; }
td.skip { background: #f0f0f0; color: #555; }
td.none { background: #fff; color: #999; }
td.other { background: #fcf3cf; }
.reason, .narrowed { font-size: 11px; margin: 2px 0; }
.narrowed { padding-left: 1.2em; background: #fcf3cf; }
details.facts summary { cursor: pointer; color: #246; }
details.facts dl { margin: 2px 0; display: grid; grid-template-columns: auto 1fr; gap: 0 .5em; }
details.facts dt { font-weight: bold; } details.facts dd { margin: 0; word-break: break-all; }
table.only-problems tbody tr:not(.problem) { display: none; }
figure { display: inline-block; margin: 0 1.5em 1em 0; vertical-align: top; }
figure img { border: 1px solid #999; display: block; }
figcaption { font-size: 12px; color: #444; }
#page-errors { color: #a00; white-space: pre-wrap; }
)";

// Script errors end up in the page itself, where a reader (or a test
// reading the rendered page) sees them.
const char* kErrorScript = R"(
window.addEventListener('error', function (e) {
  var box = document.getElementById('page-errors');
  var line = 'script error: ' + e.message;
  if (box) box.textContent += line + '\n'; else document.title += ' [' + line + ']';
});
)";

const char* kFilterScript = R"(
document.getElementById('only-problems').addEventListener('change', function (e) {
  document.getElementById('matrix').classList.toggle('only-problems', e.target.checked);
});
window.addEventListener('load', function () {
  var images = document.querySelectorAll('figure img');
  for (var i = 0; i < images.length; ++i)
    if (!images[i].complete || images[i].naturalWidth === 0)
      document.getElementById('page-errors').textContent += 'picture did not load: ' + images[i].alt + '\n';
});
)";

}  // namespace

namespace {

// The matrix's layout. Columns: every declared target's primary build, then
// its variants as results or staged manifests show them; then any target
// that only the results name. Rows: every declared deliverable, then any
// other that a result names.
struct Layout {
  std::vector<Column> columns;
  std::vector<std::string> rows;
  std::map<std::pair<std::string, Column>, const TestResult*> results;  // by (deliverable, column)
  std::map<Column, std::map<std::string, json>> manifests;  // each column's entries, by deliverable
};

Layout lay_out(const SuiteConfig& config, const std::vector<TestResult>& results) {
  Layout layout;
  std::set<Column> seen;
  auto add_column = [&](const Column& c) {
    if (seen.insert(c).second) layout.columns.push_back(c);
  };
  std::map<std::string, fs::path> stage_dirs;
  for (const auto& t : config.targets) {
    stage_dirs[t.target] = t.stage_dir;
    add_column({t.target, ""});
    std::set<std::string> variants;
    for (const auto& r : results)
      if (r.target == t.target && !r.variant.empty()) variants.insert(r.variant);
    if (fs::is_directory(t.stage_dir))
      for (const auto& entry : fs::directory_iterator(t.stage_dir))
        if (entry.is_directory() && fs::is_regular_file(Manifest::path_in(entry.path())))
          variants.insert(entry.path().filename().string());
    for (const auto& v : variants) add_column({t.target, v});
  }
  for (const auto& r : results) {
    add_column({r.target, ""});
    if (!r.variant.empty()) add_column({r.target, r.variant});
  }
  for (const auto& [name, d] : config.deliverables) layout.rows.push_back(name);
  for (const auto& r : results)
    if (std::find(layout.rows.begin(), layout.rows.end(), r.deliverable) == layout.rows.end())
      layout.rows.push_back(r.deliverable);
  for (const auto& r : results) layout.results[{r.deliverable, Column{r.target, r.variant}}] = &r;
  for (const auto& c : layout.columns) {
    auto dir = stage_dirs.find(c.target);
    if (dir == stage_dirs.end()) continue;
    if (auto manifest = Manifest::read(c.variant.empty() ? dir->second : dir->second / c.variant))
      for (const auto& b : manifest->binaries()) layout.manifests[c][b.at("deliverable").get<std::string>()] = b;
  }
  return layout;
}

struct CellCounts {
  int pass = 0, fail = 0, skip = 0, none = 0;
};

// One cell: its status, the result's reason and narrowings, the binary's
// facts and a link to the deliverable's pictures. Returns whether the cell
// is a problem (a failure, or no result).
bool write_cell(std::ostream& cells, const TestResult* r, const json* entry, bool has_pictures,
                const std::string& name, CellCounts& counts) {
  std::string css = "none", status = "&#8211;", title = "no result";
  if (r) {
    title = r->summary;
    if (r->status == "pass") css = "pass", status = "pass", ++counts.pass;
    else if (r->status == "fail") css = "fail", status = "FAIL", ++counts.fail;
    else if (r->status == "skipped") css = "skip", status = "skip", ++counts.skip;
    else css = "other", status = html_escape(r->status);
  } else {
    ++counts.none;
  }
  if (entry) title += "\n\n" + facts_title(*entry);
  cells << "<td class=\"" << css << "\" title=\"" << html_escape(title) << "\"><span class=\"status\">" << status
        << "</span>";
  if (r && r->status == "skipped") cells << "<div class=\"reason\">" << html_escape(r->summary) << "</div>";
  if (r && r->status != "skipped" && r->status != "pass")
    cells << "<div class=\"reason\">" << html_escape(r->summary) << "</div>";
  if (r && !r->narrowed.empty()) {
    cells << "<ul class=\"narrowed\">";
    for (const auto& n : r->narrowed)
      cells << "<li>narrowed" << (n.shape.empty() ? "" : " " + html_escape(n.shape)) << ": " << html_escape(n.reason)
            << "</li>";
    cells << "</ul>";
  }
  if (entry) cells << facts_details(*entry);
  if (r && r->status != "skipped" && has_pictures)
    cells << "<div><a href=\"#pictures-" << html_escape(name) << "\">pictures</a></div>";
  cells << "</td>";
  return css == "fail" || css == "none" || css == "other";
}

std::string matrix_html(const Layout& layout, const std::map<std::string, std::vector<Picture>>& pictures,
                        CellCounts& counts) {
  std::ostringstream matrix;
  matrix << "<table class=\"matrix\" id=\"matrix\">\n<thead><tr><th scope=\"col\">deliverable</th>";
  for (const auto& c : layout.columns) matrix << "<th scope=\"col\" class=\"target\">" << html_escape(c.label()) << "</th>";
  matrix << "</tr></thead>\n<tbody>\n";
  for (const auto& name : layout.rows) {
    std::ostringstream cells;
    bool problem = false;
    for (const auto& c : layout.columns) {
      const TestResult* r = nullptr;
      if (auto it = layout.results.find({name, c}); it != layout.results.end()) r = it->second;
      const json* entry = nullptr;
      if (auto m = layout.manifests.find(c); m != layout.manifests.end())
        if (auto e = m->second.find(name); e != m->second.end()) entry = &e->second;
      problem |= write_cell(cells, r, entry, pictures.contains(name), name, counts);
    }
    matrix << "<tr" << (problem ? " class=\"problem\"" : "") << "><th scope=\"row\" class=\"deliverable\">"
           << html_escape(name) << "</th>" << cells.str() << "</tr>\n";
  }
  matrix << "</tbody></table>\n";
  return matrix.str();
}

// One line per target: what ran its cases, and its version.
std::string runners_html(const std::vector<TestResult>& results) {
  std::ostringstream out;
  out << "<ul id=\"runners\">";
  for (const auto& [target, runners] : runners_by_target(results))
    for (const auto& runner : runners)
      out << "<li><strong>" << html_escape(target) << "</strong> ran under <code>" << html_escape(runner_text(runner))
          << "</code></li>";
  out << "</ul>\n";
  return out.str();
}

std::string pictures_html(const std::map<std::string, std::vector<Picture>>& pictures) {
  if (pictures.empty()) return "";
  std::ostringstream page;
  page << "<h2>Pictures the tests kept</h2>\n";
  for (const auto& [name, list] : pictures) {
    page << "<section id=\"pictures-" << html_escape(name) << "\"><h3>" << html_escape(name) << "</h3>\n";
    for (const auto& p : list) {
      std::string caption;
      for (const auto& n : p.names) caption += (caption.empty() ? "" : ", ") + n;
      page << "<figure><img src=\"data:image/png;base64," << base64(p.bytes) << "\" alt=\""
           << html_escape(name + ": " + caption) << "\"><figcaption>" << html_escape(caption)
           << "</figcaption></figure>\n";
    }
    page << "</section>\n";
  }
  return page.str();
}

}  // namespace

std::string report_page_html(const ReportPageInputs& inputs) {
  const SuiteConfig& config = inputs.config;
  const Layout layout = lay_out(config, inputs.results);
  std::map<std::string, std::vector<Picture>> pictures;
  for (const auto& name : layout.rows)
    if (auto p = pictures_of(inputs.artifacts_dir / name); !p.empty()) pictures[name] = std::move(p);
  CellCounts cells;
  const std::string matrix = matrix_html(layout, pictures, cells);

  std::ostringstream page;
  page << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       << "<title>Sample-program corpus: test report</title>\n<style>" << kStyle << "</style>\n<script>"
       << kErrorScript << "</script>\n</head>\n<body>\n"
       << "<h1>Sample-program corpus: test report</h1>\n<pre id=\"page-errors\"></pre>\n"
       << "<p>Every test of the run: <span id=\"counts\">"
       << counts_text(inputs.counts.passed, inputs.counts.failed, inputs.counts.skipped) << "</span></p>\n"
       << "<p id=\"cells\">The matrix: " << cells.pass << " pass, " << cells.fail << " fail, " << cells.skip
       << " skip, " << cells.none << " without a result. Results from <code>"
       << html_escape(config.results_dir.string())
       << "</code>; hover over a cell for its binary's facts, or open <em>binary</em>.</p>\n"
       << "<p><label><input type=\"checkbox\" id=\"only-problems\"> only rows with a failure or a missing "
          "result</label></p>\n"
       << matrix << "<h2>Runners</h2>\n" << runners_html(inputs.results) << pictures_html(pictures) << "<script>" << kFilterScript << "</script>\n</body>\n</html>\n";
  return page.str();
}

void write_report_page(const ReportPageInputs& inputs, const fs::path& file) {
  const std::string html = report_page_html(inputs);
  if (file.has_parent_path()) fs::create_directories(file.parent_path());
  fs::path temporary = file;
  temporary += ".tmp";
  std::ofstream out(temporary, std::ios::binary);
  out << html;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + temporary.string());
  fs::rename(temporary, file);
}

}  // namespace suite
