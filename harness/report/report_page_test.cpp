// The report page in a real browser: a page made by `suite-harness report
// --html` from a small run's results directory written here (so that it
// does not depend on which tests ran before) and the real staged manifests,
// loaded from disk by headless chromium. The rendered page (its DOM) must
// show every deliverable and target, a mark per build in each cell, the
// closing count the text report printed, the skip and narrowing reasons as
// text, the runners, the binaries' facts, a result checked after the run
// apart from the matrix, the run's time by kind and the pictures, with no
// script error, and stay narrow; a screenshot is kept under
// artifacts/report/.
// Exits 77 (skipped) when chromium is not installed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "subprocess.h"
#include "suite_config.h"

namespace suite {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string chromium_path() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    fs::path candidate = fs::path(dirs.substr(start, end - start)) / "chromium";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return "";
}

void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

SpawnResult run(std::vector<std::string> argv, std::map<std::string, std::string> env = {}) {
  SpawnRequest request;
  request.argv = std::move(argv);
  request.timeout = std::chrono::minutes(3);
  request.extra_env = std::move(env);
  return spawn_and_wait(request);
}

// Headless chromium on a fresh profile, nothing fetched, as root.
std::vector<std::string> chromium(const fs::path& profile) {
  fs::remove_all(profile);
  fs::create_directories(profile);
  return {chromium_path(), "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
          "--disable-background-networking", "--disable-component-update", "--disable-sync",
          "--user-data-dir=" + profile.string(), "--enable-logging=stderr", "--v=0"};
}

// Lines of the browser's log that report a script error or any console
// message (the page writes none).
std::string script_problems(const std::string& log) {
  std::string out;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);)
    if (line.find("Uncaught") != std::string::npos || line.find(":CONSOLE") != std::string::npos)
      out += line + "\n";
  return out;
}

// A small valid PNG (2x2 pixels), for a run where the dialog program is not
// staged and cannot draw its own picture.
const unsigned char kTinyPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd, 0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00,
    0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x42, 0x0c, 0xff, 0x81, 0x00, 0x00,
    0x1f, 0xee, 0x03, 0xfd, 0x67, 0x5f, 0xa6, 0x10, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42,
    0x60, 0x82};

TEST(ReportPage, RendersInABrowserWithEveryTargetDeliverableAndCount) {
  const SuiteConfig config = load_config(SUITE_CONFIG);
  const fs::path work = REPORT_WORK;
  fs::remove_all(work);
  const fs::path results = work / "results", artifacts = work / "artifacts", page = work / "page" / "index.html";
  // The run whose results these are, begun as `./suite test` begins one.
  SpawnResult begun = run({SUITE_HARNESS, "begin-run", "--config", SUITE_CONFIG, "--results", results.string(),
                           "--build-seconds", "95"});
  ASSERT_EQ(begun.exit_status, 0) << describe_ending(begun) << begun.stderr_bytes;
  const std::string run_id = begun.stdout_bytes.substr(0, begun.stdout_bytes.find('\n'));

  // Results: every deliverable on every target, as pass or as skipped with
  // its declared reason, then one failure, one skip whose reason is markup,
  // one narrowed shape, a variant the tree does not declare (as a user's
  // is) and one result run under another runner. Every result of the run
  // names it; one checked by hand afterwards does not.
  auto write_result = [&](const fs::path& file, json r) {
    r["run"] = run_id;
    write(file, r.dump());
  };
  const json native = {{"words", json::array()}, {"version", "native"}};
  const json valgrind = {{"words", {"valgrind", "--tool=none"}}, {"version", "valgrind-3.19.0"}};
  const std::string markup_reason = "<b>not & \"bold\"</b> <script>alert(1)</script>";
  int pass_cells = 0;
  for (const auto& t : config.targets) {
    for (const auto& [name, d] : config.deliverables) {
      json r = {{"target", t.target}, {"deliverable", name}, {"runner", native}};
      if (auto why = d.not_built_on(t.target); !why.empty()) {
        r["status"] = "skipped", r["summary"] = why;
      } else {
        r["status"] = "pass", r["summary"] = "3 passed, 0 failed, 0 skipped";
        ++pass_cells;
      }
      write_result(results / t.target / (name + ".json"), r);
    }
  }
  const std::string first = config.deliverables.begin()->first;
  const std::string second = std::next(config.deliverables.begin())->first;
  const std::string t0 = config.targets.front().target, t1 = config.targets.back().target;
  write_result(results / t0 / (first + ".json"), {{"target", t0},
                                                  {"deliverable", first},
                                                  {"status", "fail"},
                                                  {"summary", "1 passed, 2 failed, 0 skipped"},
                                                  {"runner", native}});
  write_result(results / t1 / (first + ".json"),
               {{"target", t1}, {"deliverable", first}, {"status", "skipped"}, {"summary", markup_reason},
                {"runner", native}});
  write_result(results / t0 / (second + ".json"),
               {{"target", t0},
                {"deliverable", second},
                {"status", "pass"},
                {"summary", "3 passed, 0 failed, 0 skipped"},
                {"runner", valgrind},
                {"narrowed", {{{"shape", "dense switch"}, {"reason", "the jump table is one entry short"}}}}});
  write_result(results / t0 / "lto" / (first + ".json"),
               {{"target", t0}, {"deliverable", first}, {"variant", "lto"}, {"status", "pass"}, {"summary", "ok"},
                {"runner", native}});
  // The failed binary checked again by hand after the run, passing: listed
  // apart, the matrix keeping the run's failure.
  write(results / "later" / t0 / (first + ".json"),
        json{{"target", t0}, {"deliverable", first}, {"status", "pass"}, {"summary", "fixed by hand"},
             {"checked", "2026-05-01T13:00:00Z"}, {"runner", native}}
            .dump());

  // The JUnit file of the run: 4 tests, 2 passed, 1 failed, 1 skipped.
  write(work / "junit.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="suite" tests="4">
  <testcase name="a" status="run" time="1.5"/>
  <testcase name="b" status="run" time="2"/>
  <testcase name="c" status="fail" time="0.5"><failure message="Failed"/></testcase>
  <testcase name="d" status="notrun" time="0"><skipped message="Skipped"/></testcase>
</testsuite>)");

  // The dialog program's picture, drawn by the staged program when there is
  // one, twice under two names (shown once), and another picture.
  const std::string pictured = config.deliverables.contains("dimtext") ? "dimtext" : first;
  const fs::path picture_dir = artifacts / pictured;
  fs::create_directories(picture_dir);
  const fs::path staged = config.target("x86_64").stage_dir / "dimtext";
  if (pictured == "dimtext" && fs::is_regular_file(staged)) {
    SpawnResult drawn = run({staged.string()}, {{"AFX_BACKEND", "offscreen"},
                                                {"AFX_OUTPUT", (picture_dir / "dimtext.png").string()},
                                                {"DISPLAY", ""}});
    ASSERT_EQ(drawn.exit_status, 0) << describe_ending(drawn) << drawn.stderr_bytes;
  } else {
    write(picture_dir / "dimtext.png", std::string(reinterpret_cast<const char*>(kTinyPng), sizeof kTinyPng));
  }
  fs::copy_file(picture_dir / "dimtext.png", picture_dir / "reference.png");
  write(picture_dir / "window.png", std::string(reinterpret_cast<const char*>(kTinyPng), sizeof kTinyPng));
  write(picture_dir / "notes.txt", "not a picture");

  SpawnResult report = run({SUITE_HARNESS, "report", "--config", SUITE_CONFIG, "--results", results.string(),
                            "--junit", (work / "junit.xml").string(), "--html", page.string(), "--artifacts",
                            artifacts.string()});
  ASSERT_EQ(report.ending, SpawnResult::Ending::exited) << describe_ending(report);
  EXPECT_EQ(report.exit_status, 1) << "the JUnit file has a failure\n" << report.stdout_bytes << report.stderr_bytes;
  std::smatch count;
  ASSERT_TRUE(std::regex_search(report.stdout_bytes, count, std::regex(R"((\d+) passed, (\d+) failed, (\d+) skipped\n)")))
      << report.stdout_bytes;
  const std::string count_line = count.str(0).substr(0, count.str(0).size() - 1);
  EXPECT_EQ(count_line, "2 passed, 1 failed, 1 skipped");
  EXPECT_NE(report.stdout_bytes.find("report page: " + page.string()), std::string::npos) << report.stdout_bytes;
  ASSERT_TRUE(fs::is_regular_file(page));

  // The page as the browser renders it.
  const std::string url = "file://" + fs::absolute(page).string();
  auto dump_argv = chromium(work / "profile-dom");
  dump_argv.insert(dump_argv.end(), {"--dump-dom", url});
  SpawnResult dom_run = run(dump_argv);
  ASSERT_EQ(dom_run.ending, SpawnResult::Ending::exited) << describe_ending(dom_run) << dom_run.stderr_bytes;
  ASSERT_EQ(dom_run.exit_status, 0) << dom_run.stderr_bytes;
  EXPECT_EQ(script_problems(dom_run.stderr_bytes), "");
  const std::string dom = dom_run.stdout_bytes;
  write(work / "dom.html", dom);

  std::smatch errors;
  ASSERT_TRUE(std::regex_search(dom, errors, std::regex(R"(<pre id="page-errors">([^<]*)</pre>)"))) << dom;
  EXPECT_EQ(errors.str(1), "") << "errors the page's own script caught";

  const size_t table_start = dom.find("<table class=\"matrix\""), table_end = dom.find("</table>", table_start);
  ASSERT_NE(table_start, std::string::npos);
  const std::string matrix = dom.substr(table_start, table_end - table_start);
  auto occurrences = [&](const std::string& what) {
    size_t n = 0;
    for (size_t pos = 0; (pos = matrix.find(what, pos)) != std::string::npos; pos += what.size()) ++n;
    return n;
  };
  for (const auto& t : config.targets)
    EXPECT_NE(matrix.find("<th scope=\"col\" class=\"target\">" + t.target + "</th>"), std::string::npos) << t.target;
  // A column per target, not per build: the builds are marks in each cell,
  // the variant the tree does not declare too.
  EXPECT_EQ(occurrences("<th scope=\"col\" class=\"target\">"), config.targets.size());
  EXPECT_NE(matrix.find("<span class=\"mark pass\" title=\"lto: pass: ok\">l</span>"), std::string::npos);
  EXPECT_NE(matrix.find("<span class=\"mark pass\" title=\"primary: pass: 3 passed, 0 failed, 0 skipped\">P</span>"),
            std::string::npos);

  // The runners: each target's in its column's head, and a result run under
  // another one outlined, and named in its details.
  EXPECT_NE(matrix.find("<th title=\"natively (native)\">natively</th>"), std::string::npos);
  EXPECT_NE(matrix.find("natively + valgrind</th>"), std::string::npos);
  EXPECT_NE(matrix.find("<span class=\"mark pass narrowed runner\""), std::string::npos);
  EXPECT_NE(matrix.find("ran under valgrind --tool=none (valgrind-3.19.0)"), std::string::npos);

  // Readable: the matrix as wide as the browser lays it out.
  std::smatch width;
  ASSERT_TRUE(std::regex_search(dom, width, std::regex(R"re(data-matrix-width="(\d+)")re"))) << "the page's script did not run";
  std::cout << "matrix width: " << width.str(1) << " px for " << config.targets.size() << " targets\n";
  EXPECT_LE(std::stoi(width.str(1)), 1400) << "the matrix is wider than a laptop's screen";
  for (const auto& [name, d] : config.deliverables)
    EXPECT_NE(matrix.find("<th scope=\"row\" class=\"deliverable\">" + name + "</th>"), std::string::npos) << name;
  // pass_cells counts the fixture's passes; the failure and the markup skip
  // replaced one each, the variant added one.
  const bool first_built_on_t1 = config.deliverables.begin()->second.not_built_on(t1).empty();
  EXPECT_EQ(occurrences("<span class=\"status\">pass</span>"),
            static_cast<size_t>(pass_cells - 1 - (first_built_on_t1 ? 1 : 0) + 1));
  EXPECT_EQ(occurrences("<span class=\"status\">FAIL</span>"), 1u);

  std::smatch counts;
  ASSERT_TRUE(std::regex_search(dom, counts, std::regex(R"(<span id="counts">([^<]*)</span>)")));
  EXPECT_EQ(counts.str(1), count_line) << "the page's count is the text report's";
  EXPECT_NE(dom.find("<span id=\"run\">run " + run_id + ", started "), std::string::npos) << "the run is named";

  // The run's failure in the matrix; the later pass apart, with when.
  EXPECT_EQ(matrix.find("fixed by hand"), std::string::npos) << "a result checked after the run is in the matrix";
  EXPECT_NE(dom.find("<tr><td>" + t0 + "/" + first + "</td><td>pass</td><td>checked after the run</td>"
                     "<td>2026-05-01T13:00:00Z</td><td>fixed by hand</td></tr>"),
            std::string::npos);
  // Where the time went: the tests' seconds (other, as the fixture's names
  // are), the build's from the run's record.
  EXPECT_NE(dom.find("<tr><td>build</td><td>1 min 35 s</td></tr>"), std::string::npos);
  EXPECT_NE(dom.find("<tr><td>other</td><td>4.0 s</td></tr>"), std::string::npos);

  // Reasons in place, as text: the markup stays text, not elements.
  EXPECT_NE(matrix.find("&lt;b&gt;not &amp; \"bold\"&lt;/b&gt; &lt;script&gt;alert(1)&lt;/script&gt;"),
            std::string::npos);
  EXPECT_EQ(dom.find("<b>not &amp; \"bold\"</b>"), std::string::npos) << "the reason became an element";
  EXPECT_NE(matrix.find("narrowed dense switch: the jump table is one entry short"), std::string::npos);
  for (const auto& [name, d] : config.deliverables)
    for (const auto& t : config.targets)
      if (auto why = d.not_built_on(t.target); !why.empty() && !(name == first && t.target == t1)) {
        std::string escaped = std::regex_replace(why, std::regex("&"), "&amp;");
        EXPECT_NE(matrix.find("<div class=\"reason\">" + escaped + "</div>"), std::string::npos) << name << " " << why;
      }

  // Each binary's facts from the real manifest, a click away.
  const fs::path manifest_path = config.target("x86_64").stage_dir / "manifest.json";
  if (fs::is_regular_file(manifest_path)) {
    const json manifest = json::parse(read(manifest_path));
    for (const auto& b : manifest.at("binaries")) {
      EXPECT_NE(matrix.find("<dd>" + b.at("sha256").get<std::string>() + "</dd>"), std::string::npos)
          << b.at("deliverable");
      if (b.contains("size"))
        EXPECT_NE(matrix.find("<dd>" + std::to_string(b.at("size").get<unsigned long>()) + " bytes</dd>"),
                  std::string::npos);
    }
  } else {
    ADD_FAILURE() << manifest_path << " is missing: run ./suite build";
  }

  // The pictures, embedded: the two identical files once, the other apart,
  // the text file not at all.
  EXPECT_EQ(std::count(dom.begin(), dom.end(), '\0'), 0);
  std::regex figure(R"(<figure><img src="data:image/png;base64,[A-Za-z0-9+/=]+" alt="[^"]*"><figcaption>([^<]*)</figcaption></figure>)");
  std::vector<std::string> captions;
  for (auto it = std::sregex_iterator(dom.begin(), dom.end(), figure); it != std::sregex_iterator(); ++it)
    captions.push_back((*it)[1]);
  EXPECT_EQ(captions, (std::vector<std::string>{"dimtext.png, reference.png", "window.png"}));
  EXPECT_NE(dom.find("id=\"pictures-" + pictured + "\""), std::string::npos);

  // A screenshot, kept for a person to look at.
  const fs::path shot = fs::path(REPORT_ARTIFACTS) / "report-page.png";
  fs::create_directories(shot.parent_path());
  fs::remove(shot);
  auto shot_argv = chromium(work / "profile-shot");
  shot_argv.insert(shot_argv.end(), {"--screenshot=" + shot.string(), "--window-size=1600,2100", url});
  SpawnResult shot_run = run(shot_argv);
  ASSERT_EQ(shot_run.exit_status, 0) << describe_ending(shot_run) << shot_run.stderr_bytes;
  EXPECT_EQ(script_problems(shot_run.stderr_bytes), "");
  ASSERT_TRUE(fs::is_regular_file(shot));
  EXPECT_EQ(read(shot).substr(0, 8), std::string(reinterpret_cast<const char*>(kTinyPng), 8)) << "not a PNG";
  std::cout << "screenshot: " << shot.string() << "\n";
}

}  // namespace
}  // namespace suite

int main(int argc, char** argv) {
  if (suite::chromium_path().empty()) {
    std::cout << "skipped: chromium is not installed, so the page cannot be rendered (Debian package chromium; "
                 "./suite build installs it)\n";
    return 77;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
