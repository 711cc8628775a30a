// Shards: a fixed partition of a run's tests, so that N machines each run
// one part and their results merge into one report (merge_runs).
//
// The tests fall in groups that one machine runs whole: a target's primary
// builds (<target>/<deliverable>, and any other test named <target>/...
// that is not a unit test), each build variant of a target
// (<target>/<variant>/<deliverable>), each <target>/truth and each
// reproducible/<target> on its own, every unit test together (test_kind.h),
// and any other test by the first word of its name (verify/..., roundtrip/...).
// Tests that share a fixture (win64's emulator session: its start, its
// stop and every test that needs it) join one group, so that it is set up
// on one machine only.
//
// The groups are dealt by size: the largest first (groups of one size in
// name order), each to the shard with the fewest tests so far (the first of
// those on a tie). The partition depends on the list of tests alone, so
// every machine that lists the same tests (the same checkout, configured
// with the same targets) computes the same one.
#pragma once

#include <string>
#include <vector>

#include "ctest_tests.h"
#include "test_kind.h"

namespace suite {

struct ShardChoice {
  int index = 1, count = 1;  // shard `index` of `count`, from 1
};

// "K/N" with 1 <= K <= N; throws std::invalid_argument saying what is wrong.
ShardChoice parse_shard(const std::string& text);

struct TestGroup {
  std::string name;
  std::vector<int> tests;  // their numbers in ctest's list, ascending
};

// Every test in its group, the groups in name order.
std::vector<TestGroup> test_groups(const std::vector<CtestTest>& tests, const SuiteNames& names);

// The groups dealt to `count` shards: each shard's groups.
std::vector<std::vector<TestGroup>> deal_groups(std::vector<TestGroup> groups, int count);

// The numbers of the tests of one shard, ascending; throws when it has none
// (more shards than groups).
std::vector<int> shard_tests(const std::vector<CtestTest>& tests, const SuiteNames& names, ShardChoice shard);

}  // namespace suite
