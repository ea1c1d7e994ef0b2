/*
 * Holds the one tally of the process, made on first use.
 */
#include "scenes/RunTally.h"

RunTally& RunTally::session() {
    static RunTally tally;
    return tally;
}
