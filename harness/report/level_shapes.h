// Of the shapes, calls and functions of their own that the deliverables'
// builds declare, how many a level's builds on a target show (the facts
// their results report), by (variant, target): the closing table's and the
// page's block of shapes per level.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "result_file.h"
#include "suite_config.h"

namespace suite {

struct LevelShapes {
  int made = 0, declared = 0;
};

std::map<std::pair<std::string, std::string>, LevelShapes> level_shapes(const SuiteConfig& config,
                                                                        const std::vector<TestResult>& results);

}  // namespace suite
