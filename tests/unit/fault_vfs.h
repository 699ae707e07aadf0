// A SQLite VFS for tests that wraps the system's default one and fails chosen I/O: while it is
// installed, every file SQLite opens goes through it; reads, writes, syncs and locks are counted,
// and from the Nth of them on (or at the Nth only) they fail with the code the test picks.
// Opening journals can be refused too, as a read-only folder refuses them. Not thread-safe:
// one test at a time arms it.
#pragma once

#include <cstddef>

namespace ofc::test {

class FaultVfs {
 public:
  // Registers the wrapper as SQLite's default VFS, transparent until armed.
  FaultVfs();
  // Puts the system's VFS back as the default.
  ~FaultVfs();
  FaultVfs(const FaultVfs&) = delete;
  FaultVfs& operator=(const FaultVfs&) = delete;

  // The counted I/O (reads, writes, syncs, locks) since the last reset.
  size_t count() const;
  void resetCount();

  // The nth counted I/O from now (1 = the next) fails with code; with `persistent` every one
  // after it fails too, until disarm().
  void failAt(size_t nth, int code, bool persistent);
  // Opening a rollback journal fails with SQLITE_CANTOPEN, as in a folder the user cannot write.
  void refuseJournals(bool refuse);
  void disarm();
};

}  // namespace ofc::test
