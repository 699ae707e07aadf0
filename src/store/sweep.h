// Domain stamps and the start-up sweep. A domain whose stamp is missing or 7 minutes or more old
// has no live page: activation deletes its session items and expired local items and removes the
// stamp; when no stamp is left at all, the no-domain items get the same clean-up. Runs on the
// thread that activates the store, with all its statements on one connection.
#pragma once

#include "platform/local_time.h"
#include "store/page_store.h"

namespace ofc {

constexpr int kStaleMinutes = 7;
constexpr int kHourOrMoreMinutes = 88;

void runStartupSweep(PageStore& store);

enum class StampState {
  Fresh,    // present and less than 7 minutes old, or in the future
  Stale,    // missing, 7 minutes or more old, or unreadable as a date and time
  Unknown,  // another connection's lock outlasted the budget: no sweep this time
};

// The page domain's stamp: fresh while a page of this process keeps it. A stamp text that is not
// a date and time counts as stale, so the sweep clears it away.
StampState readStampState(PageStore& store, Lease& lease);

// The whole minutes between a and b when they are less than an hour apart; 88 otherwise.
int minutesApart(const LocalTime& a, const LocalTime& b);

// Deletes the page domain's session items and expired local items. False when the items
// could not be listed (the stamp then stays, so the next activation sweeps again) and, NPAPI,
// when a live local item was kept.
// What a sweep deleted, for the diagnostic log.
struct SweptItems {
  int session = 0;
  int expiredLocal = 0;
};

bool sweepDomain(PageStore& store, Lease& lease, SweptItems* swept = nullptr);

void sweepNoDomainItems(PageStore& store, Lease& lease, SweptItems* swept = nullptr);

}  // namespace ofc
