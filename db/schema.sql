-- ofcache.db as the setup program ships it. Statements of every version of the plug-ins rely on
-- these tables and columns; none of them creates a table.
--
-- Journal mode: the default rollback journal. The control opens and closes a connection for each
-- step, so under WAL every close is the last one and checkpoints and deletes the -wal file: its
-- writes got 15-40% slower and its reads 2-3 times slower, while only the scriptable object, which
-- keeps its connection, gained. WAL would also need its side files and shared memory beside the
-- user's database, and older readers of ofcache.db could not open it.

-- One row per item. AUTOINCREMENT: an id is never handed out twice, so pieces left behind by an
-- older writer can never attach to a new item.
CREATE TABLE offline_cache (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  key TEXT,
  value TEXT,
  domain TEXT,
  timeout TEXT,
  hasext INTEGER DEFAULT 0,  -- the short-value insert does not name this column
  issession INTEGER
);
CREATE INDEX offline_cache_item ON offline_cache (key, domain, issession);
CREATE INDEX offline_cache_domain ON offline_cache (domain, issession);

-- Pieces of long values. Rows keep their rowid order, which is insertion order; the index on
-- parentid lists a value's pieces in that order too.
CREATE TABLE offline_cache_ext (
  parentid INTEGER,
  value TEXT
);
CREATE INDEX offline_cache_ext_parent ON offline_cache_ext (parentid);

-- One row per domain a live page is using.
CREATE TABLE domain_stamp (
  domain TEXT,
  timestamp TEXT
);
