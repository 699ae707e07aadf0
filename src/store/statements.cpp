/*
 * Builds the text of each statement the store runs on offline_cache, offline_cache_ext and
 * domain_stamp. Each function passes caller text through sqlQuote into a fixed printf format
 * filled by formatSql, while numbers go in unquoted through %d or %lld. Where a flavour is taken,
 * the two spellings of one statement differ only in blanks. Item values are written by
 * valueLiteral, either as quoted text or as a hex blob literal.
 */
#include "store/statements.h"

#include "store/sql_text.h"

namespace ofc::sql {
namespace {

// The table name goes in through %s in some statements; the others spell offline_cache inline.
constexpr const char* kTable = "offline_cache";

// How a value stands in a statement: narrow text in the code page between single quotes, as every
// version writes it, or the bytes of the Unicode form as a blob literal of hex digits.
std::string valueLiteral(const ItemValue& value) {
  // Code-page text keeps its bytes and only doubles quotes, so it's becomes 'it''s'.
  if (!value.isUnicode()) return "'" + sqlQuote(value.bytes) + "'";
  // Each byte becomes two uppercase hex digits, high nibble first: bytes 0x0A 0xFF give X'0AFF',
  // and no bytes give X''. The reserve counts two digits per byte plus X and the two quotes.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string literal;
  literal.reserve(value.bytes.size() * 2 + 3);
  literal += "X'";
  for (const char c : value.bytes) {
    // The cast to unsigned char keeps bytes above 0x7F in 0 to 255 for the shift and the mask.
    const auto byte = static_cast<unsigned char>(c);
    literal += kHex[byte >> 4];
    literal += kHex[byte & 0x0F];
  }
  literal += '\'';
  return literal;
}

}  // namespace

// bGlobal drops the domain argument and matches domain='' instead; issession goes in as a number.
std::string exists(const Flavour& f, const std::string& key, bool bGlobal,
                   const std::string& domain, int issession) {
  const std::string k = sqlQuote(key);
  if (bGlobal) {
    return formatSql(f.isNpapi()
                         ? "select * from %s where %s = '%s' and domain='' and issession= %d"
                         : "select * from %s where %s = '%s' and domain='' and issession=%d",
                     kTable, "key", k.c_str(), issession);
  }
  return formatSql(f.isNpapi()
                       ? "select * from %s where %s = '%s' and domain='%s'and issession= %d"
                       : "select * from %s where %s = '%s' and domain='%s' and issession=%d",
                   kTable, "key", k.c_str(), sqlQuote(domain).c_str(), issession);
}

// The value literal already carries its quotes or X'' form, so its %s stands bare. domainText is
// written as given, and the no-domain reads match domain=''.
std::string insertShort(const ItemValue& value, const std::string& key,
                        const std::string& domainText, const std::string& timeout, int issession) {
  return formatSql("insert into %s(%s,%s,%s,%s,issession) values(%s,'%s','%s','%s',%d)", kTable,
                   "value", "key", "domain", "timeout", valueLiteral(value).c_str(),
                   sqlQuote(key).c_str(), sqlQuote(domainText).c_str(), sqlQuote(timeout).c_str(),
                   issession);
}

// Writes an empty value with hasext 1. The value itself goes into offline_cache_ext through
// insertPiece, keyed by the id that selectId reads back.
std::string insertLong(const std::string& key, const std::string& domainText,
                       const std::string& timeout, int issession) {
  return formatSql("insert into %s(%s,%s,%s,%s,hasext,issession) values('%s','%s','%s','%s',%d,%d)",
                   kTable, "value", "key", "domain", "timeout", "", sqlQuote(key).c_str(),
                   sqlQuote(domainText).c_str(), sqlQuote(timeout).c_str(), 1, issession);
}

std::string selectId(const std::string& key, bool bGlobal, const std::string& domain,
                     int issession) {
  if (bGlobal) {
    return formatSql("select id from offline_cache where key = '%s' and domain='' and issession=%d",
                     sqlQuote(key).c_str(), issession);
  }
  return formatSql("select id from offline_cache where key = '%s' and domain='%s' and issession=%d",
                   sqlQuote(key).c_str(), sqlQuote(domain).c_str(), issession);
}

// The id goes in unquoted through %lld; the trailing blank is part of the text.
std::string insertPiece(long long id, const ItemValue& piece) {
  return formatSql("insert into offline_cache_ext (parentid,value) values( %lld,%s) ", id,
                   valueLiteral(piece).c_str());
}

// The domain form is one spelling in both flavours. The two no-domain forms fill domain with an
// empty %s argument, giving domain = '', and differ only in blanks.
std::string update(const Flavour& f, const ItemValue& value, int hasext, const std::string& timeout,
                   const std::string& key, bool bGlobal, const std::string& domain, int issession) {
  const std::string v = valueLiteral(value);
  const std::string t = sqlQuote(timeout);
  const std::string k = sqlQuote(key);
  if (!bGlobal) {
    // v comes from valueLiteral with its own quotes, so value = %s has none around it.
    return formatSql(
        "update %s set %s  = %s,hasext= %d ,timeout='%s' where %s = '%s' and %s = '%s' and "
        "issession=%d",
        kTable, "value", v.c_str(), hasext, t.c_str(), "key", k.c_str(), "domain",
        sqlQuote(domain).c_str(), issession);
  }
  if (f.isNpapi()) {
    return formatSql(
        "update %s set %s  = %s,hasext= %d , timeout= '%s' where %s = '%s' and %s = '%s' and "
        "%s = %d",
        kTable, "value", v.c_str(), hasext, t.c_str(), "key", k.c_str(), "domain", "", "issession",
        issession);
  }
  return formatSql(
      "update %s set %s  = %s,hasext= %d , timeout= '%s' where %s = '%s' and %s = '%s' and "
      "issession=%d",
      kTable, "value", v.c_str(), hasext, t.c_str(), "key", k.c_str(), "domain", "", issession);
}

std::string selectHasExt(const Flavour& f, const std::string& key, bool bGlobal,
                         const std::string& domain, int issession) {
  const std::string k = sqlQuote(key);
  if (bGlobal) {
    return formatSql(
        f.isNpapi()
            ? "select hasext from offline_cache where key = '%s' and domain='' and issession= %d"
            : "select hasext from offline_cache where key = '%s' and domain='' and issession=%d",
        k.c_str(), issession);
  }
  return formatSql(
      f.isNpapi()
          ? "select hasext from offline_cache where key = '%s' and domain='%s' and issession= %d"
          : "select hasext from offline_cache where key = '%s' and domain='%s' and issession=%d",
      k.c_str(), sqlQuote(domain).c_str(), issession);
}

std::string selectValue(const Flavour& f, const std::string& key, bool bGlobal,
                        const std::string& domain, int issession) {
  const std::string k = sqlQuote(key);
  if (bGlobal) {
    return formatSql(f.isNpapi() ? "select value,typeof(value) from offline_cache where key = '%s' "
                                   "and domain='' and issession= %d"
                                 : "select value,typeof(value) from offline_cache where key = '%s' "
                                   "and domain='' and issession=%d",
                     k.c_str(), issession);
  }
  return formatSql(f.isNpapi() ? "select value,typeof(value) from offline_cache where key = '%s' "
                                 "and domain='%s' and issession= %d"
                               : "select value,typeof(value) from offline_cache where key = '%s' "
                                 "and domain='%s' and issession=%d",
                   k.c_str(), sqlQuote(domain).c_str(), issession);
}

// bGlobal changes only a trailing blank; the id alone picks the pieces.
std::string selectPieces(long long id, bool bGlobal) {
  return formatSql(bGlobal
                       ? "select value,typeof(value) from offline_cache_ext where parentid = %lld"
                       : "select value,typeof(value) from offline_cache_ext where parentid = %lld ",
                   id);
}

// Reads only issession 0 rows, through the literal 0 argument, and matches domainText as given
// with no no-domain switch.
std::string selectTimeout(const std::string& key, const std::string& domainText) {
  return formatSql(
      "select timeout from offline_cache where key = '%s' and domain='%s' and issession=%d",
      sqlQuote(key).c_str(), sqlQuote(domainText).c_str(), 0);
}

// Any nonzero issession takes the issession=1 text, so 2 deletes session rows just as 1 does.
std::string removeItem(const std::string& key, bool bGlobal, const std::string& domain,
                       int issession) {
  if (bGlobal) {
    return formatSql(issession ? "delete from offline_cache where key='%s' and domain='' and "
                                 "issession=1"
                               : "delete from offline_cache where key='%s' and domain='' and "
                                 "issession=0",
                     sqlQuote(key).c_str());
  }
  return formatSql(issession ? "delete from offline_cache where key='%s' and domain='%s' and "
                               "issession=1"
                             : "delete from offline_cache where key='%s' and domain='%s' and "
                               "issession=0",
                   sqlQuote(key).c_str(), sqlQuote(domain).c_str());
}

std::string listIds(bool bGlobal, const std::string& domain, int issession) {
  if (bGlobal) {
    return formatSql("select id from offline_cache where domain='' and issession=%d", issession);
  }
  return formatSql("select id from offline_cache where domain='%s' and issession=%d",
                   sqlQuote(domain).c_str(), issession);
}

// One format serves both scopes: bGlobal passes empty text, giving domain=''. The quoted temporary
// lives until formatSql returns because it belongs to the same full expression.
std::string listKeys(bool bGlobal, const std::string& domain, int issession) {
  return formatSql(
      "select key,timeout from offline_cache where domain='%s' and issession=%d "
      "order by id",
      bGlobal ? "" : sqlQuote(domain).c_str(), issession);
}

// The blanks after delete are part of the text.
std::string clear(bool bGlobal, const std::string& domain, int issession) {
  if (bGlobal) {
    return formatSql("delete   from offline_cache where domain='' and issession=%d", issession);
  }
  return formatSql("delete from offline_cache where domain='%s' and issession=%d",
                   sqlQuote(domain).c_str(), issession);
}

std::string deletePieces(long long id) {
  return formatSql("delete from offline_cache_ext where parentid = %lld ", id);
}

}  // namespace ofc::sql

namespace ofc::sql {

// The trailing blank is part of the text.
std::string stampRead(const std::string& domain) {
  return formatSql("select timestamp from domain_stamp where domain = '%s' ",
                   sqlQuote(domain).c_str());
}

std::string stampDelete(const std::string& domain) {
  return formatSql("delete from domain_stamp where domain='%s'", sqlQuote(domain).c_str());
}

// Fixed text that needs no formatting; the callers judge by whether any row comes back.
std::string stampCount() {
  return "select * from domain_stamp";
}

// The quoted domain fills both the column test and the domain='%s' clause, so the domain a.b gives
// where domain = 'a.b' and domain='a.b'.
std::string stampExists(const std::string& domain) {
  const std::string d = sqlQuote(domain);
  return formatSql("select * from %s where %s = '%s' and domain='%s'", "domain_stamp", "domain",
                   d.c_str(), d.c_str());
}

// The time text goes through sqlQuote like any other text.
std::string stampInsert(const std::string& now, const std::string& domain) {
  return formatSql("insert into domain_stamp(timestamp,domain) values('%s','%s')",
                   sqlQuote(now).c_str(), sqlQuote(domain).c_str());
}

// Updates every row whose domain matches.
std::string stampUpdate(const std::string& now, const std::string& domain) {
  return formatSql("update domain_stamp set timestamp='%s' where domain='%s'",
                   sqlQuote(now).c_str(), sqlQuote(domain).c_str());
}

// The columns come in the order itemRow reads them: id, key, issession, timeout.
std::string domainItems(const std::string& domain) {
  return formatSql("select id,key,issession,timeout from offline_cache where domain='%s'",
                   sqlQuote(domain).c_str());
}

std::string noDomainItems() {
  return "select id,key,issession,timeout from offline_cache where domain=''";
}

// The id goes in unquoted, so a row is matched by number alone.
std::string deleteById(long long id) {
  return formatSql("delete from offline_cache where id=%lld", id);
}

// Matches by key and scope instead of id; any nonzero issession takes the issession=1 text.
std::string deleteNoDomainItem(const std::string& key, int issession) {
  return formatSql(issession
                       ? "delete from offline_cache where domain='' and key='%s' and issession=1"
                       : "delete from offline_cache where domain='' and key='%s' and issession=0",
                   sqlQuote(key).c_str());
}

}  // namespace ofc::sql
