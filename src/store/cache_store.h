// The process-wide store: where ofcache.db lives, the connection policy of the flavour, where
// failures are reported, the turns that the threads of the process take on the file, and the
// stamp heartbeat. One CacheStore stands for one loaded plug-in library; every control or
// scriptable object of the process shares it, each through a PageStore (page_store.h) that holds
// its own domain.
//
// Thread-safety: the folders may be read from any thread (the stamp heartbeat reads them) while
// the page thread activates; the shared NPAPI connection belongs to the page thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "store/connection.h"
#include "store/diagnostic_log.h"
#include "store/flavour.h"
#include "store/message_sink.h"
#include "store/store_messages.h"

namespace ofc {

class CacheStore;
class PageStore;
class StampHeartbeat;

// The store folder of the plug-ins: "<application data>\Quorvane\Plugin\" with the platform's
// separator, or empty text when the folders service knows no application-data folder.
std::string userStoreFolder(Folders& folders);

// Owns a heartbeat without needing its definition: the heartbeat stops when this goes.
struct StampHeartbeatDeleter {
  void operator()(StampHeartbeat* heartbeat) const;
};
using HeartbeatHandle = std::unique_ptr<StampHeartbeat, StampHeartbeatDeleter>;

// Which connection a lease takes: the flavour's (a connection of its own for ActiveX, the shared
// one for NPAPI), or one of its own whatever the flavour (a background thread's).
enum class ConnectionUse { FlavourPolicy, OwnConnection };

// The connection one step of an operation works on: a connection of its own (ActiveX) or the
// shared one (NPAPI). ok() is false when it could not be opened or, NPAPI, when the shared
// connection is not open.
class Lease {
 public:
  // A lease is only ever made in place by CacheStore::connect(): it may point into itself.
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;

  bool ok() const { return connection_ != nullptr && connection_->isOpen(); }
  Connection& connection() { return *connection_; }
  std::string openError() const;
  // Opens the database path again into this lease's connection, closing the old handle first.
  void reopen();

 private:
  friend class CacheStore;
  Lease(CacheStore& store, Connection* shared, const std::string& domain);

  CacheStore* store_;
  Connection owned_;
  Connection* connection_;
};

enum class Activation {
  WindowCreation,    // ActiveX: the control's window was created
  RunPlugin,         // ActiveX: the first RunPlugin call of a control
  ScriptableObject,  // NPAPI: the scriptable object was constructed
};

class CacheStore {
 public:
  static constexpr size_t kNarrowBufferBytes = 260;  // a page domain's buffer

  CacheStore(const Flavour& flavour, const Platform& platform, MessageSink& sink);
  ~CacheStore();
  CacheStore(const CacheStore&) = delete;
  CacheStore& operator=(const CacheStore&) = delete;

  const Flavour& flavour() const { return flavour_; }
  const Platform& platform() const { return platform_; }

  // The process-wide steps of an activation (PageStore::activate runs them): SQLite initialised
  // (but by RunPlugin), the folders computed, the log configured.
  void prepareFolders(Activation how);
  // NPAPI: a scriptable object opens, or reopens, the shared connection (domain: for the log).
  void openSharedConnection(const std::string& domain);

  // Puts the store folder in a fixed place instead of the user's application-data folder.
  void setStoreFolderOverride(const std::string& folder);

  std::string storeFolder() const;
  // The store folder an activation would take now (the override, else the user's folder),
  // without activating anything.
  std::string locateStoreFolder() const;
  std::string databasePath() const;
  std::string companionFolder() const;

  // NPAPI: whether the shared connection is open (the connected flag).
  bool connected() const;
  // ActiveX: a control comes and goes. SQLite is shut down when the last control of the process
  // goes, never under another control's feet.
  void retainEngine();
  void releaseEngine();
  // NPAPI: the scriptable object goes away; the last one closes the shared connection and
  // shuts SQLite down.
  void releaseSharedConnection();

  // NPAPI: the shared connection; one that a failed reopen closed (an I/O fault) is opened again
  // first, so that the object works again once the fault clears. A connection that never opened
  // at activation stays closed. ActiveX, or OwnConnection: a connection of the lease's own.
  // domain: the page's, for the log.
  Lease connect(const std::string& domain, ConnectionUse use = ConnectionUse::FlavourPolicy);

  // One attempt at a time on the file from the threads of this process: an attempt holds the
  // turn while it runs (never during a retry pause), so the process's own threads never meet each
  // other's lock as another process's and never pause for it.
  std::unique_lock<std::mutex> takeTurn();

  // The stamp heartbeat keeps a domain's stamp fresh while any page of it keeps it. The first
  // keeper starts the heartbeat's thread; when the last keeper of the last domain lets go, the
  // thread is stopped (its pauses end at once) and joined.
  void keepStamp(const std::string& domain);
  void releaseStamp(const std::string& domain);
  bool keepsStamp(const std::string& domain);
  bool keepsAnyStamp();
  // The running heartbeat, or null while no domain is kept.
  StampHeartbeat* heartbeat();

  // The process's diagnostic log, configured from the store folder at each activation.
  DiagnosticLog& log() { return log_; }

  // quiet: no message box (a background thread's report).
  void report(const StoreMessage& message, bool quiet = false);
  // ActiveX: a SQLite error message becomes the last-error text.
  void reportSqliteError(const std::string& message);

 private:
  friend class Lease;  // a failed reopen marks the shared connection lost

  void computeFolders(bool withCompanion);
  void shutDownUnlessStamping();

  const Flavour flavour_;
  const Platform platform_;
  MessageSink& sink_;
  DiagnosticLog log_;

  mutable std::mutex mutex_;
  std::optional<std::string> storeFolderOverride_;
  std::string storeFolder_;
  std::string databasePath_;
  std::string companionFolder_;

  std::mutex turn_;
  std::mutex heartbeatMutex_;
  HeartbeatHandle heartbeat_;  // guarded by heartbeatMutex_

  int engineUsers_ = 0;  // guarded by mutex_
  Connection shared_;
  int sharedUsers_ = 0;
  bool sharedLost_ = false;  // a reopen after an error failed and closed the shared connection
};

}  // namespace ofc
