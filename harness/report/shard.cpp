/*
 * Splits a list of tests into shards in three steps: each test gets a group name, groups that
 * share a fixture are joined, and the groups are dealt out by size. shard_tests runs the steps and
 * picks one shard's numbers. Ties are settled by name or position, so separate machines with equal
 * input agree without talking to each other.
 */
#include "shard.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <stdexcept>

#include "labels.h"

namespace suite {

ShardChoice parse_shard(const std::string& text) {
  const size_t slash = text.find('/');
  auto number = [&](const std::string& word) {
    // Digits only, so signs and spaces are refused, and at most six of them, so stoi cannot
    // overflow. In 1/4/2 the second word is 4/2, whose slash fails here.
    if (word.empty() || !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        word.size() > 6)
      throw std::invalid_argument("--shard takes K/N, shard K of N (e.g. 2/4), not '" + text + "'");
    return std::stoi(word);
  };
  // Without a slash, npos + 1 wraps to 0 and both substrings would be the whole text, reading "4"
  // as 4/4. The empty word forces the usual error instead.
  if (slash == std::string::npos) number("");
  ShardChoice shard{number(text.substr(0, slash)), number(text.substr(slash + 1))};
  if (shard.count < 1 || shard.index < 1 || shard.index > shard.count)
    throw std::invalid_argument("--shard " + text + ": K must be from 1 to N");
  return shard;
}

namespace {

std::string first_word(const std::string& name) { return name.substr(0, name.find('/')); }

// The group a test falls in, before fixtures join groups.
std::string group_of(const CtestTest& test, const SuiteNames& names) {
  switch (test_kind(test.name, test.labels, names)) {
    case TestKind::primary_cases:
    case TestKind::variant_cases:
    case TestKind::level_cases: {  // a build's cases: the build's
      const BuildName build = parse_run_label(test.name).build;
      return build_label(build.target, build.variant);
    }
    // The full name is the group, which keeps these tests apart from their target's primary
    // builds.
    case TestKind::truth:
    case TestKind::reproducibility: return test.name;
    case TestKind::unit: return "unit tests";
    default: return first_word(test.name);
  }
}

// Groups as a forest, joined by name: the smaller name stands for both.
struct Joins {
  // A name without an entry is its own root, so only joined groups are stored.
  std::map<std::string, std::string> parent;
  std::string find(const std::string& name) {
    auto it = parent.find(name);
    if (it == parent.end() || it->second == name) return name;
    // Points the name straight at its root, which shortens later lookups.
    return it->second = find(it->second);
  }
  void join(const std::string& a, const std::string& b) {
    std::string ra = find(a), rb = find(b);
    if (ra == rb) return;
    // The smaller root always wins, so the final name does not depend on the order of joins.
    if (rb < ra) std::swap(ra, rb);
    parent[rb] = ra;
    parent.emplace(ra, ra);
  }
};

}  // namespace

std::vector<TestGroup> test_groups(const std::vector<CtestTest>& tests, const SuiteNames& names) {
  std::vector<std::string> group(tests.size());
  std::map<std::string, std::vector<size_t>> by_fixture;  // the tests that name each fixture
  for (size_t i = 0; i < tests.size(); ++i) {
    group[i] = group_of(tests[i], names);
    for (const auto* fixtures : {&tests[i].fixtures_setup, &tests[i].fixtures_cleanup, &tests[i].fixtures_required})
      for (const auto& f : *fixtures) by_fixture[f].push_back(i);
  }
  Joins joins;
  // Joining each member's group to the first member's is enough to connect them all. Groups linked
  // through different fixtures merge too, since joins carry over.
  for (const auto& [fixture, members] : by_fixture)
    for (size_t i : members) joins.join(group[members.front()], group[i]);
  std::map<std::string, TestGroup> groups;
  for (size_t i = 0; i < tests.size(); ++i) {
    TestGroup& g = groups[joins.find(group[i])];
    g.name = joins.find(group[i]);
    g.tests.push_back(tests[i].number);
  }
  std::vector<TestGroup> out;
  for (auto& [name, g] : groups) {
    std::sort(g.tests.begin(), g.tests.end());
    out.push_back(std::move(g));
  }
  return out;
}

std::vector<std::vector<TestGroup>> deal_groups(std::vector<TestGroup> groups, int count) {
  // Group names are unique, so size and then name give one definite order whatever order the
  // groups came in.
  std::stable_sort(groups.begin(), groups.end(), [](const TestGroup& a, const TestGroup& b) {
    return a.tests.size() != b.tests.size() ? a.tests.size() > b.tests.size() : a.name < b.name;
  });
  std::vector<std::vector<TestGroup>> shards(static_cast<size_t>(count));
  std::vector<size_t> sizes(shards.size(), 0);
  for (auto& g : groups) {
    // min_element returns the first minimum: with sizes 4, 2, 2 the next group goes to the second
    // shard. It needs at least one shard, which parse_shard ensures for a parsed count.
    const size_t to = static_cast<size_t>(std::min_element(sizes.begin(), sizes.end()) - sizes.begin());
    sizes[to] += g.tests.size();
    shards[to].push_back(std::move(g));
  }
  return shards;
}

std::vector<int> shard_tests(const std::vector<CtestTest>& tests, const SuiteNames& names, ShardChoice shard) {
  const auto groups = test_groups(tests, names);
  const auto shards = deal_groups(groups, shard.count);
  std::vector<int> numbers;
  for (const auto& g : shards[static_cast<size_t>(shard.index - 1)])
    numbers.insert(numbers.end(), g.tests.begin(), g.tests.end());
  // Every group holds a test and goes to an empty shard while one remains, so this happens only
  // when shards outnumber groups: with 7 groups and 8 shards, the eighth gets none.
  if (numbers.empty())
    throw std::invalid_argument("shard " + std::to_string(shard.index) + "/" + std::to_string(shard.count) +
                                " has no tests: the tests form only " + std::to_string(groups.size()) +
                                " groups, fewer than " + std::to_string(shard.count) + " shards");
  // Numbers were appended group by group, in the order dealt, so they need sorting across groups.
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

}  // namespace suite
