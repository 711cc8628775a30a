// The process that stands between the harness and the programs it runs: a
// small program of its own (suite-supervisor) that the harness starts once
// for each run it has in progress at a time and keeps for run after run
// (see supervisor_pool.h). It is a child subreaper: every process that a
// program leaves behind is re-parented to it. For each run it is sent
// (supervisor_protocol.h) it starts the program, reports how the program
// ended, and then kills every process left of the program's tree and
// reports how many there were: at once when the program ended with none
// left, else when the harness says so, once the program's output has been
// drained. It runs one program at a time, so every process re-parented to
// it that is not a spared helper is the current program's, even one that
// left the program's process group and session.
//
// Sandboxed, the harness starts it once per worker inside bubblewrap (as the
// program user when root), and it stays there for all its runs.
//
// When the harness goes away (its end of the socket closes), whether it
// exited or was killed, the supervisor kills what is left of the current
// run and exits.
#pragma once

namespace suite {

// Serves runs on the socket `channel` until the harness closes it; returns
// the supervisor's exit status. With `fresh_insides` (a supervisor started
// in a worker's sandbox) each run's program gets a fresh inside of its own
// (fresh_inside.h).
int serve_runs(int channel, bool fresh_insides);

}  // namespace suite
