#include "level_shapes.h"

namespace suite {

std::map<std::pair<std::string, std::string>, LevelShapes> level_shapes(const SuiteConfig& config,
                                                                        const std::vector<TestResult>& results) {
  std::map<std::pair<std::string, std::string>, LevelShapes> out;
  for (const auto& r : results) {
    auto v = config.variants.find(r.variant);
    if (v == config.variants.end() || v->second.level.empty() || r.shapes.empty()) continue;
    LevelShapes& counts = out[{r.variant, r.target}];
    for (const auto& s : r.shapes) ++counts.declared, counts.made += s.made;
  }
  return out;
}

}  // namespace suite
