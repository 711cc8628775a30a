/*
 * Turns the parsed options into either one written release or a comparison of two. The
 * configuration is loaded first in both modes, since its root gives the default output directory
 * and the checkout to identify. A comparison checks the other directory before it writes anything,
 * so a mistyped path does not cost a release.
 */
#include "release_command.h"

#include <iostream>

#include "exit_status.h"
#include "release_compare.h"
#include "release_identity.h"
#include "release_writer.h"
#include "suite_config.h"

namespace suite {

void add_release_options(CLI::App& sub, ReleaseArgs& args) {
  sub.add_option("--out", args.out, "the directory the release and its archives go in (default: build/release)");
  sub.add_option("--target", args.targets, "release only these targets (default: every staged one)");
  sub.add_option("--compare", args.compare,
                 "compare this commit's release (written first when it is not there) with another release "
                 "directory: binaries added, removed or changed, case tables changed");
}

int run_release(const std::filesystem::path& config_file, const ReleaseArgs& args) {
  const SuiteConfig config = load_config(config_file);
  ReleaseRequest request{args.out.empty() ? config.root / "build" / "release" : args.out, args.targets};
  if (args.compare.empty()) {
    write_release(config_file, request, std::cout);
    return 0;
  }
  std::string why;
  if (!is_release(args.compare, why)) {
    std::cerr << "release: " << why << "\n";
    return kUsageStatus;
  }
  std::filesystem::path mine = request.out / read_identity(config.root).name;
  if (!is_release(mine, why)) mine = write_release(config_file, request, std::cout).dir;
  // The other release is the before side, so a binary that only this commit's release has counts
  // as added.
  print_difference(std::cout, compare_releases(args.compare, mine), args.compare.string(), mine.string());
  return 0;
}

}  // namespace suite
