/*
 * Ends output before looking at either error, so that a failure met only then still reaches the
 * exit status; the input's error is named first.
 */
#include "run_end.h"

#include <cstdlib>

#include "diagnostic.h"
#include "standard_streams.h"

int endRun(StandardStreams& streams) {
    streams.endOutput();
    if (streams.inputError() != 0) {
        reportFailure("cannot read standard input", streams.inputError());
        return EXIT_FAILURE;
    }
    if (streams.outputError() != 0) {
        reportFailure("cannot write standard output", streams.outputError());
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
