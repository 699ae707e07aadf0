-- ofcache.db as the setup program ships it. Statements of every version of the plug-ins rely on
-- these tables and columns; none of them creates a table.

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
