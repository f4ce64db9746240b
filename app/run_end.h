#pragma once

// The end of a run: standard output closed, and the exit status with its one diagnostic.
class StandardStreams;

// Ends the run: closes standard output and gives the exit status, 0, or 1 after the one
// diagnostic line. Which failure that line names is this program's rule, not the system's:
// nothing is read once output has failed, so a failed read, when there is one, came first
// and is the cause; a failed write or close of standard output is named otherwise.
[[nodiscard]] int endRun(StandardStreams& streams);
