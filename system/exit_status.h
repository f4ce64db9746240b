#pragma once

class StandardStreams;

// Ends the run's output and gives its exit status: closes standard output, then 0, or 1 after
// the diagnostic of the stream that failed. Input is never read after output failed, so a
// failed read, when there is one, came first and is the one reported.
[[nodiscard]] int exitStatus(StandardStreams& streams);
