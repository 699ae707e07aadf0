// The stress and crash commands of the script host, for proof under load:
//   ofcache stress --store DIR [--processes N] [--seconds S] [--seed N]
//                  [--flavours mixed|activex|npapi] [--pause-ms M]
//     N processes (half of them controls, half scriptable objects when mixed) set, read, remove
//     and clear items on one store for S seconds, each on keys of its own and all on a few shared
//     ones, pausing up to M ms (default 10) before each call as a page does; then every
//     acknowledged write is checked against the file. Prints calls per second and latencies per
//     method and how many calls ran out of their budget; exit status 0 when nothing was lost,
//     torn or read wrong and no call failed for another reason.
//   ofcache crash --store DIR [--kills N] [--flavour activex|npapi] [--seed N] [--max-ms M]
//     A writer of long values is killed N times at random moments up to M ms after its start;
//     after each kill every key must hold its last acknowledged value or the one being written,
//     whole, and the file must pass SQLite's integrity check.
// DIR must not hold an ofcache.db yet: the commands prepare their own.
#pragma once

#include <string>
#include <vector>

namespace ofc {

// stress, crash and their helpers stress-worker and crash-writer, named by arguments[0]: the exit
// status, or kUsageError for options the command does not take. program is the host's own path,
// for starting the helpers.
int runStressCommand(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace ofc
