// The release's own pieces on small fixtures: reproducible archives, the
// counts checked against a manifest, two releases compared.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "archive.h"
#include "checksums.h"
#include "debian_packages.h"
#include "release_compare.h"
#include "release_index.h"
#include "runtime_libraries.h"
#include "text.h"

namespace fs = std::filesystem;

namespace suite {
namespace {

// Gives each test an empty directory of its own and removes it afterwards. The helpers take paths
// relative to it.
class ReleaseFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id separates test processes running at the same time, and the test's name
    // separates the tests within one process.
    dir_ = fs::temp_directory_path() / ("release-test-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A killed run may have left a directory of the same name, and its files would turn up in
    // counts and checksums.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Makes the parent directories first, as an ofstream does not. The temporary stream closes at
  // the end of its statement, so the file can be read straight afterwards.
  void write(const fs::path& rel, const std::string& text) {
    fs::create_directories((dir_ / rel).parent_path());
    std::ofstream(dir_ / rel) << text;
  }
  // A release directory with `files` (path -> content) and its SHA256SUMS.
  fs::path release(const std::string& name, const std::map<std::string, std::string>& files) {
    for (const auto& [p, text] : files) write(fs::path(name) / p, text);
    write(fs::path(name) / kIndexFile, "{}\n");
    // Comes last because the checksums cover the files that exist by now, the index included.
    write(fs::path(name) / kChecksumsFile, checksums_text(dir_ / name));
    return dir_ / name;
  }
  fs::path dir_;
};

// Two trees of equal content are made to differ in what a file system records beside it: order of
// creation, modification time and permissions. Equal archives show that none of these reaches the
// bytes.
TEST_F(ReleaseFixture, ArchiveIsTheSameBytesWhateverTheFilesTimesAndOrderOfWriting) {
  const std::map<std::string, std::string> files = {
      {"r/targets/t/b", "binary"}, {"r/cases/c.json", "{}"}, {"r/a/deep/file", "x"}};
  for (const auto& [p, text] : files) write(fs::path("one") / p, text);
  // Walks the map backwards, so the files are created in the opposite order to the first tree's.
  for (auto it = files.rbegin(); it != files.rend(); ++it) write(fs::path("two") / it->first, it->second);
  fs::last_write_time(dir_ / "two/r/cases/c.json", fs::file_time_type::clock::now() - std::chrono::hours(50));
  // The two modes differ in the group's read bit alone, 0700 against 0740; both let the owner
  // execute.
  fs::permissions(dir_ / "two/r/targets/t/b", fs::perms::owner_all);
  fs::permissions(dir_ / "one/r/targets/t/b", fs::perms::owner_all | fs::perms::group_read);
  write_archive(dir_ / "one", "r", dir_ / "one.tar.gz", 1799121323);
  write_archive(dir_ / "two", "r", dir_ / "two.tar.gz", 1799121323);
  EXPECT_EQ(read_file(dir_ / "one.tar.gz"), read_file(dir_ / "two.tar.gz"));
  // The same tree one second later: only the time argument differs, so a change in the bytes must
  // come from it.
  write_archive(dir_ / "two", "r", dir_ / "later.tar.gz", 1799121324);
  EXPECT_NE(read_file(dir_ / "one.tar.gz"), read_file(dir_ / "later.tar.gz")) << "the commit's time is recorded";
}

TEST_F(ReleaseFixture, ChecksumsAreSortedSha256sumLinesThatReadBack) {
  fs::path r = release("r", {{"b", "2"}, {"a/z", "1"}});
  // A line is 64 hex digits, two spaces and the path, so the six characters from offset 64 are the
  // two spaces, "a/z" and the newline.
  std::string text = read_file(r / kChecksumsFile);
  // Sorted by path: a/z, b, release.json; SHA256SUMS itself left out.
  EXPECT_EQ(text.substr(64, 6), "  a/z\n") << text;
  EXPECT_LT(text.find("  b\n"), text.find("  release.json\n")) << text;
  auto sums = read_checksums(r / kChecksumsFile);
  EXPECT_EQ(sums.size(), 3u);
  EXPECT_EQ(sums.count(kChecksumsFile), 0u);
  // A line of the wrong shape must throw and not be skipped, or a damaged list would pass for a
  // shorter one.
  write("bad", "not a line\n");
  EXPECT_THROW(read_checksums(dir_ / "bad"), std::runtime_error);
}

// Starts from a directory that agrees with its manifest, then breaks the agreement in each
// direction: a file without an entry, and an entry without a file.
TEST_F(ReleaseFixture, CountsMatchTheManifestAndAStrayOrMissingFileIsNamed) {
  write("t/manifest.json", R"({"binaries": [{"deliverable": "a"}, {"deliverable": "b"}]})");
  write("t/a", "12345");
  write("t/b", "123");
  write("t/a.truth.json", "{}");
  write("t/licences.json", "{}");
  // Needs no manifest entry, since count_build looks at regular files only; the truth file and
  // licences.json are let through as record files.
  fs::create_directories(dir_ / "t/static");
  BuildCount c = count_build(dir_ / "t", "");
  EXPECT_EQ(c.binaries, 2u);
  // 5 bytes of a and 3 of b; the record files add nothing.
  EXPECT_EQ(c.bytes, 8u);

  write("t/stray", "x");
  // Caught by hand because the message is checked as well as the type: it has to name the file.
  try {
    count_build(dir_ / "t", "");
    FAIL() << "a binary with no entry was counted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("t/stray is not listed"), std::string::npos) << e.what();
  }
  // The stray file goes first, so that the missing b is the only thing left to report.
  fs::remove(dir_ / "t/stray");
  fs::remove(dir_ / "t/b");
  try {
    count_build(dir_ / "t", "");
    FAIL() << "an entry with no file was counted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("t/b is listed"), std::string::npos) << e.what();
  }
}

// Has a path for each outcome. The truth file's hash differs too, yet it must stay out of every
// list because it is a record file; kept and same.json must stay out because they are equal.
TEST_F(ReleaseFixture, CompareFindsBinariesAddedRemovedChangedAndCaseTablesChanged) {
  fs::path before = release("before", {{"targets/t/kept", "k"},
                                       {"targets/t/gone", "g"},
                                       {"targets/t/changed", "1"},
                                       {"targets/t/changed.truth.json", "{}"},
                                       {"cases/a.json", "{\"a\":1}"},
                                       {"cases/same.json", "{}"}});
  fs::path after = release("after", {{"targets/t/kept", "k"},
                                     {"targets/t/new", "n"},
                                     {"targets/t/changed", "2"},
                                     {"targets/t/changed.truth.json", "{\"x\":1}"},
                                     {"cases/a.json", "{\"a\":2}"},
                                     {"cases/same.json", "{}"}});
  ReleaseDifference d = compare_releases(before, after);
  EXPECT_EQ(d.added, std::vector<std::string>{"targets/t/new"});
  EXPECT_EQ(d.removed, std::vector<std::string>{"targets/t/gone"});
  EXPECT_EQ(d.changed, std::vector<std::string>{"targets/t/changed"});
  EXPECT_EQ(d.cases_changed, std::vector<std::string>{"cases/a.json"});

  std::string why;
  EXPECT_TRUE(is_release(after, why));
  // The fixture's root holds the two release directories but has no index or checksum list of its
  // own.
  EXPECT_FALSE(is_release(dir_, why));
  EXPECT_NE(why.find("is not a release"), std::string::npos);
}

// The configuration the checker reads: a release of one target keeps every
// target of the suite (the case tables name them), each path relative to
// the release and the emulator by its bare name; the released one gets its
// sysroot, and its loader's search path as its programs see it, for the
// emulator and for a runner given the sysroot alike.
TEST(ReleaseIndex, ItsConfigurationKeepsEveryTargetWithNoPathOfTheBuildMachine) {
  // Makes a target's entry with the build machine's absolute paths in the emulator words,
  // loader_env, sysroot and both directories, so that any path not rewritten shows up in the
  // searches at the end.
  auto target = [](const std::string& name, const std::string& program, const std::string& triple) {
    return nlohmann::json{{"target", name},
                          {"emulator", {program, "-L", "/usr/" + triple, "-E",
                                        "LD_LIBRARY_PATH=/usr/" + triple + "/lib:/usr/lib/" + triple}},
                          {"emulator_program", program},
                          {"emulator_env", nlohmann::json::object()},
                          {"loader_env", {{"LD_LIBRARY_PATH", "/usr/" + triple + "/lib:/usr/lib/" + triple}}},
                          {"session", nlohmann::json::array()},
                          {"sysroot", "/usr/" + triple},
                          {"stage_dir", "/checkout/test/" + name},
                          {"build_dir", "/checkout/build/" + name}};
  };
  // Only armhf is released below, so sparc takes the route of a target the release does not hold.
  const nlohmann::json suite_json = {
      {"root", "/checkout"},
      {"read_cache", "/checkout/build/read-cache"},
      {"targets", {target("armhf", "/usr/bin/qemu-arm-static", "arm-linux-gnueabihf"),
                   target("sparc", "/usr/bin/qemu-sparc32plus-static", "sparc64-linux-gnu")}}};
  // The index takes emulator words from two places, the TargetInfo for the released list and the
  // JSON for the configuration, so one is copied from the other here.
  TargetInfo armhf;
  armhf.target = "armhf";
  armhf.emulator = suite_json["targets"][0]["emulator"].get<std::vector<std::string>>();
  armhf.emulator_program = "/usr/bin/qemu-arm-static";
  // The library path is as programs see it inside the sysroot, so it starts at /lib and not at
  // sysroot/armhf. The entry keeps a pointer to armhf, which must outlive it.
  ReleasedTarget released{&armhf, "sysroot/armhf", "/lib:/usr/lib/arm-linux-gnueabihf", {{"", BuildCount{}}}};
  const nlohmann::json index = release_index(ReleaseIdentity{}, "quick", {released}, suite_json);

  EXPECT_EQ(index.at("targets").size(), 1u) << "only the released target is listed";
  const nlohmann::json& config = index.at("config");
  ASSERT_EQ(config.at("targets").size(), 2u) << "every target stays in the configuration";
  EXPECT_FALSE(config.contains("read_cache"));
  // The declared -L and -E pairs are dropped, and the release's own are put in right after the
  // program's name.
  EXPECT_EQ(config.at("targets")[0].at("emulator"),
            (std::vector<std::string>{"qemu-arm-static", "-L", "sysroot/armhf", "-E",
                                      "LD_LIBRARY_PATH=/lib:/usr/lib/arm-linux-gnueabihf"}));
  EXPECT_EQ(config.at("targets")[0].at("loader_env").at("LD_LIBRARY_PATH"), "/lib:/usr/lib/arm-linux-gnueabihf");
  const nlohmann::json& sparc = config.at("targets")[1];
  // With no sysroot or library path to put in place of the dropped pairs, the bare program name is
  // the one word left.
  EXPECT_EQ(sparc.at("emulator"), std::vector<std::string>{"qemu-sparc32plus-static"});
  EXPECT_EQ(sparc.at("sysroot"), "");
  EXPECT_TRUE(sparc.at("loader_env").empty());
  // Searching the dumped text covers every field at once, including those not checked above. The
  // library path rightly contains /usr/lib, so the second search is for /usr/bin and not for /usr.
  EXPECT_EQ(index.dump().find("/checkout"), std::string::npos) << index.dump(1);
  EXPECT_EQ(index.dump().find("/usr/bin"), std::string::npos) << index.dump(1);
}

TEST(Licences, ReadFromTheCopyrightFilesFieldsOrItsWrappedProse) {
  struct Row {
    const char* shows;
    const char* text;
    std::vector<std::string> licences;
  };
  // The first row repeats MPL-1.1 and has a space after LGPL-2.1, so it needs duplicates dropped
  // and values trimmed. The second breaks its phrase with a newline and an indent, which a plain
  // search would miss. The third expects an empty list, not an exception.
  const std::vector<Row> rows = {
      {"machine-readable: each License: field once, sorted",
       "Files: *\nLicense: MPL-1.1\n text\nFiles: a\nLicense: LGPL-2.1 \nFiles: b\nLicense: MPL-1.1\n",
       {"LGPL-2.1", "MPL-1.1"}},
      {"prose whose phrase is wrapped across lines",
       "    modify it under the terms of the GNU Lesser General\n    Public License as published", {"LGPL"}},
      {"prose naming none of the known licences", "All rights reserved.\n", {}},
  };
  for (const auto& row : rows) EXPECT_EQ(licences_in(row.text), row.licences) << row.shows;
}

// The host as a natively run target: its libraries are the machine's own.
TEST(RuntimeLibraries, AProgramLoadsItsLoaderAndItsNeededLibrariesTransitivelyEachOnce) {
  // Uses the real libraries of the machine the test runs on, so it needs an x86-64 Linux with
  // Debian's multiarch directories.
  TargetInfo host;
  host.target = "x86_64";
  host.triple = "x86_64-linux-gnu";
  LibraryRoot root(host);
  // libm needs libc, which the program needs too, and libc needs the loader.
  BinaryFacts program;
  program.machine = "X86_64";
  program.bits = 64;
  std::vector<RuntimeLibrary> loaded =
      root.closure({"libm.so.6", "libc.so.6"}, "/lib64/ld-linux-x86-64.so.2", program);
  std::vector<std::string> guests;
  for (const auto& lib : loaded) guests.push_back(lib.guest_path);
  // The order counts: the loader first, then the libraries as they were named. Nothing may follow,
  // although libm and libc bring in names already listed.
  EXPECT_EQ(guests, (std::vector<std::string>{"/lib64/ld-linux-x86-64.so.2", "/lib/x86_64-linux-gnu/libm.so.6",
                                              "/lib/x86_64-linux-gnu/libc.so.6"}));
  // Empty means that no search path has to be set for the programs of this target.
  EXPECT_EQ(root.guest_library_path(), "");
  if (std::filesystem::exists("/lib32/libc.so.6")) {  // the machine's 32-bit C library, where installed
    program.bits = 32;
    program.machine = "386";
    // No loader is passed this time, so the first entry is libc itself.
    EXPECT_EQ(root.closure({"libc.so.6"}, "", program).at(0).guest_path, "/lib32/libc.so.6")
        << "a 32-bit program's libc is the 32-bit one";
  }
  // The program is the 32-bit one here if the branch above ran. The text looked for stops at /lib,
  // which fits /lib32 as well as /lib/x86_64-linux-gnu.
  try {
    root.closure({"libnothere.so.9"}, "", program);
    FAIL() << "a library no directory holds was found";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("no library libnothere.so.9 in /lib"), std::string::npos) << e.what();
  }
  // The question is put to the class with just the TargetInfo, so it can be answered before a
  // LibraryRoot is made for such a target.
  host.exe_suffix = ".exe";
  EXPECT_FALSE(LibraryRoot::applies(host)) << "a Windows target loads no ELF libraries";
}

}  // namespace
}  // namespace suite
