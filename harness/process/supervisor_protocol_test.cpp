/*
 * Checks that a run comes back from its encoded form field by field, and that damaged lengths are
 * refused. Both tests build on sample_run, which sets many fields to something other than their
 * defaults.
 */
#include "supervisor_protocol.h"

#include <gtest/gtest.h>

namespace suite {
namespace {

SupervisorRun sample_run() {
  SupervisorRun run;
  run.path = "/bin/prog";
  // The explicit length keeps the NUL inside the third word, which a plain literal would end at.
  run.argv = {"prog", "", std::string("a\0b", 3), std::string(70000, 'x')};
  run.env = {"A=1", "EMPTY="};
  run.directory = "/tmp/suite-case-1";
  run.memory_limit = std::uint64_t{1} << 30;
  run.spared = {"wineserver"};
  run.uid = 60777;
  // Above the signed 32-bit range, so a sign extension would spill into the uid's half.
  run.gid = 4000000000u;
  run.streams[1] = false;
  run.report_start = false;
  return run;
}

TEST(SupervisorProtocol, ARunArrivesAsSent) {
  const SupervisorRun sent = sample_run();
  SupervisorRun got;
  ASSERT_TRUE(decode_run(encode_run(sent), got));
  EXPECT_EQ(got.path, sent.path);
  EXPECT_EQ(got.argv, sent.argv);
  EXPECT_EQ(got.env, sent.env);
  EXPECT_EQ(got.directory, sent.directory);
  EXPECT_EQ(got.memory_limit, sent.memory_limit);
  EXPECT_EQ(got.spared, sent.spared);
  EXPECT_EQ(got.uid, sent.uid);
  EXPECT_EQ(got.gid, sent.gid);
  EXPECT_EQ(std::vector<bool>(got.streams, got.streams + 3), (std::vector<bool>{true, false, true}));
  EXPECT_FALSE(got.report_start);
}

// A message cut short or with bytes after it is refused, not read past its end.
TEST(SupervisorProtocol, APartOrAnExcessIsRefused) {
  const std::string bytes = encode_run(sample_run());
  SupervisorRun got;
  // Each length up to 200 is tried, then steps of 997 keep the 70000-byte word cheap.
  for (size_t size = 0; size < bytes.size(); size += size < 200 ? 1 : 997)
    EXPECT_FALSE(decode_run(std::string_view(bytes).substr(0, size), got)) << size << " of " << bytes.size();
  EXPECT_FALSE(decode_run(bytes + '\0', got));
}

}  // namespace
}  // namespace suite
