// One plug-in object's view of the process's store: the CacheStore that every object of the
// process shares, and the object's own domain. Every item operation, stamp and sweep works on a
// PageStore, so the pages of one browser process never use each other's domain.
//
// While a page's domain is not empty, the store's stamp heartbeat keeps that domain's stamp fresh
// (both flavours): activation starts the keeping, a new domain moves it, and the page's end stops
// it, without waiting for the heartbeat.
//
// Thread-safety: a PageStore belongs to the thread of its object (the page thread); the heartbeat
// makes background ones of its own.
#pragma once

#include <functional>
#include <string>

#include "store/cache_store.h"

namespace ofc {

class PageStore {
 public:
  static constexpr size_t kDomainBytes = CacheStore::kNarrowBufferBytes - 1;

  explicit PageStore(CacheStore& store);
  ~PageStore();
  PageStore(const PageStore&) = delete;
  PageStore& operator=(const PageStore&) = delete;

  // A page of the stamp heartbeat's thread: connections of its own whatever the flavour, retry
  // pauses taken through `pause` (false ends the wait: the work is abandoned), and failures that
  // reach no message box, since no box may come from a thread other than the page's.
  static PageStore background(CacheStore& store, const std::string& domain,
                              std::function<bool(unsigned)> pause);

  CacheStore& cache() { return store_; }
  const Flavour& flavour() const { return store_.flavour(); }
  const Platform& platform() const { return store_.platform(); }
  DiagnosticLog& log() { return store_.log(); }
  std::string storeFolder() const { return store_.storeFolder(); }

  // Prepares the store for this page: folders, the page's domain, (NPAPI) the shared connection,
  // the start-up sweep, then the keeping of the domain's stamp. afterFolders runs once the
  // folders are known and before the domain is taken (window creation resets the update state
  // there). An ActiveX window creation with an empty domain stops after the folders.
  void activate(const std::string& domain, Activation how,
                const std::function<void()>& afterFolders = {});

  // The page's domain: at most 259 bytes of UTF-8, cut before a character that would not fit.
  const std::string& currentDomain() const { return domain_; }
  // A new domain for this page (NPAPI DoMain write): no sweep; an activated page's stamp keeping
  // moves with it.
  void setCurrentDomain(const std::string& domain);

  // The connection one step of an operation works on (see CacheStore::connect).
  Lease connect();
  // The page ends: its stamp is let go now (a last heartbeat stopped), before the object that
  // holds the page lets SQLite shut down.
  void close() { releaseStamp(); }
  // Whether the heartbeat keeps this page's domain's stamp.
  bool keepsStamp() const { return keepsStamp_; }
  // A retry pause of ms milliseconds; false when the page's work is to be abandoned.
  bool pause(unsigned ms);

  void report(const StoreMessage& message);
  void reportSqliteError(const std::string& message);

 private:
  PageStore(CacheStore& store, std::string domain, std::function<bool(unsigned)> pause);
  void keepStamp();
  void releaseStamp();

  CacheStore& store_;
  std::string domain_;
  std::function<bool(unsigned)> pause_;  // set for a background page only
  bool activated_ = false;  // an activation found the store (NPAPI: its connection opened)
  bool keepsStamp_ = false;
};

}  // namespace ofc
