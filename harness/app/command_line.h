// suite-harness's command line: a table of subcommands, each with its
// options and its handler (commands.h), and the one parse and dispatch.
#pragma once

namespace suite {

// Parses the words, runs the subcommand and returns the exit status: the
// command's own, 2 for a usage error or a command that cannot be carried
// out.
int run_command_line(int argc, char** argv);

}  // namespace suite
