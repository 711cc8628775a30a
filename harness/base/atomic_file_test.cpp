/*
 * Tests write_atomically against real files: the content and mode it leaves, its failures, and
 * readers racing with writers. The fixture gives each test an empty directory and lists what is
 * left there, which is how a forgotten temporary is found.
 */
#include "atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

namespace suite {
namespace {

namespace fs = std::filesystem;

struct AtomicFile : ::testing::Test {
  // One directory per test: ctest runs the fixture's tests at once.
  const fs::path dir = fs::path(::testing::TempDir()) /
                       ("atomic-file-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  // Clears what an interrupted earlier run may have left, since the directory's name is the same
  // on each run.
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // A file that can't be opened reads as "", the same as an empty one.
  std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The names in the directory: no temporary may be left there.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir)) out.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted before they are compared.
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(AtomicFile, WritesOrReplacesTheFileWithTheModeOfANewFileOrTheOneGiven) {
  const fs::path file = dir / "run.json";
  // The umask is fixed so that the expected mode is known: 0666 less 022 is 0644. It belongs to
  // the whole process, so it is put back after the last write.
  const mode_t previous = ::umask(022);
  // The length is given (5 + 1 + 5 = 11) because a bare literal would end at the zero byte.
  write_atomically(file, std::string("first\0bytes", 11));
  EXPECT_EQ(read(file), std::string("first\0bytes", 11));
  EXPECT_EQ(fs::status(file).permissions(), fs::perms(0644));
  write_atomically(file, "");
  EXPECT_EQ(read(file), "");
  write_atomically(file, "second", fs::perms(0755));
  ::umask(previous);
  EXPECT_EQ(read(file), "second");
  EXPECT_EQ(fs::status(file).permissions(), fs::perms(0755));
  EXPECT_EQ(names(), std::vector<std::string>{"run.json"});
}

TEST_F(AtomicFile, AFailureLeavesTheFileAsItWasAndNoTemporary) {
  // The first case fails when the temporary is opened, the second only at the rename, when a
  // written temporary has to be removed.
  struct {
    const char* why;
    fs::path file;
  } cases[] = {
      {"no such directory", dir / "missing" / "file"},
      {"a directory stands there", dir / "taken"},
  };
  fs::create_directories(dir / "taken" / "inside");
  for (const auto& c : cases) {
    try {
      write_atomically(c.file, "bytes");
      ADD_FAILURE() << c.why << ": written";
    } catch (const std::runtime_error& e) {
      // Only the prefix is compared, as the rest is the system's own error text.
      EXPECT_TRUE(std::string(e.what()).starts_with("cannot write " + c.file.string() + ": ")) << e.what();
    }
  }
  EXPECT_TRUE(fs::is_directory(dir / "taken" / "inside"));
  EXPECT_EQ(names(), std::vector<std::string>{"taken"});
}

// Writers racing on one file while a reader reads it: every read is one
// writer's content, whole.
TEST_F(AtomicFile, ReadersSeeOneWholeContentWhileWritersRace) {
  const fs::path file = dir / "page.html";
  // The contents differ in letter and in length (65536 and 32768 bytes), so a mixed or cut-off
  // read equals neither.
  const std::string a(1 << 16, 'a'), b(1 << 15, 'b');
  // Written before the reader starts, or its first read could find no file and count as a failure.
  write_atomically(file, a);
  std::atomic<bool> done{false};
  auto writer = [&](const std::string& content) {
    for (int i = 0; i < 200; ++i) write_atomically(file, content);
  };
  std::thread reader([&] {
    while (!done) {
      const std::string seen = read(file);
      if (seen != a && seen != b) {
        ADD_FAILURE() << "read " << seen.size() << " bytes, neither content";
        return;
      }
    }
  });
  std::thread first(writer, a), second(writer, b);
  first.join();
  second.join();
  // Set only after both writers have ended, so the reader keeps reading throughout the race.
  done = true;
  reader.join();
  EXPECT_EQ(names(), std::vector<std::string>{"page.html"});
}

}  // namespace
}  // namespace suite
