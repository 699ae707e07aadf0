// The statement texts of the item operations. Other readers of ofcache.db and older versions of
// the plug-ins use the same spellings, so each text is pinned here blank for blank, per flavour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/statements.h"

namespace ofc {
namespace {

// The two flavour values choose the spelling; only some statement functions take a flavour, and
// the rest have one text for both flavours.
constexpr Flavour kActiveX = Flavour::activeX();
constexpr Flavour kNpapi = Flavour::npapi();

// Each case is built before any comparison, so every statement function in the table runs once,
// and name labels the case that fails.
struct StatementCase {
  const char* name;
  std::string actual;
  std::string expected;
};

// The flavours differ only in blanks. NPAPI writes "issession= 1", and its domain form of exists
// and hasext has no blank before "and". A true third argument always writes domain='' whatever
// domain is passed, so "d" never appears in those texts.
TEST(StoreStatementsTest, TextsMatchTheFlavoursSpellingExactly) {
  // The timeout query always asks for issession=0, and the clear and piece texts keep their odd
  // blanks: three after "delete" in the no-domain clear, a trailing one in the domain form of the
  // piece read and in the piece delete.
  const std::vector<StatementCase> cases = {
      // exists
      {"exists, no domain, ActiveX", sql::exists(kActiveX, "k", true, "d", 1),
       "select * from offline_cache where key = 'k' and domain='' and issession=1"},
      {"exists, no domain, NPAPI", sql::exists(kNpapi, "k", true, "d", 1),
       "select * from offline_cache where key = 'k' and domain='' and issession= 1"},
      {"exists, domain, ActiveX", sql::exists(kActiveX, "k", false, "d", 0),
       "select * from offline_cache where key = 'k' and domain='d' and issession=0"},
      {"exists, domain, NPAPI", sql::exists(kNpapi, "k", false, "d", 0),
       "select * from offline_cache where key = 'k' and domain='d'and issession= 0"},
      // inserts
      {"insert short", sql::insertShort("v", "k", "d", "2017-07-28 11:14:56", 1),
       "insert into offline_cache(value,key,domain,timeout,issession) "
       "values('v','k','d','2017-07-28 11:14:56',1)"},
      {"insert long", sql::insertLong("k", "", "2017-07-28 11:14:56", 0),
       "insert into offline_cache(value,key,domain,timeout,hasext,issession) "
       "values('','k','','2017-07-28 11:14:56',1,0)"},
      {"insert piece", sql::insertPiece(42, "abc"),
       "insert into offline_cache_ext (parentid,value) values( 42,'abc') "},
      // id
      {"id, no domain", sql::selectId("k", true, "d", 1),
       "select id from offline_cache where key = 'k' and domain='' and issession=1"},
      {"id, domain", sql::selectId("k", false, "d", 0),
       "select id from offline_cache where key = 'k' and domain='d' and issession=0"},
      // update
      {"update, no domain, ActiveX",
       sql::update(kActiveX, "v", 0, "2017-07-28 11:14:56", "k", true, "d", 1),
       "update offline_cache set value  = 'v',hasext= 0 , timeout= '2017-07-28 11:14:56' "
       "where key = 'k' and domain = '' and issession=1"},
      {"update, no domain, NPAPI",
       sql::update(kNpapi, "", 1, "2017-07-28 11:14:56", "k", true, "d", 0),
       "update offline_cache set value  = '',hasext= 1 , timeout= '2017-07-28 11:14:56' "
       "where key = 'k' and domain = '' and issession = 0"},
      {"update, domain, ActiveX",
       sql::update(kActiveX, "v", 0, "2017-07-28 11:14:56", "k", false, "d", 1),
       "update offline_cache set value  = 'v',hasext= 0 ,timeout='2017-07-28 11:14:56' "
       "where key = 'k' and domain = 'd' and issession=1"},
      {"update, domain, NPAPI",
       sql::update(kNpapi, "v", 0, "2017-07-28 11:14:56", "k", false, "d", 1),
       "update offline_cache set value  = 'v',hasext= 0 ,timeout='2017-07-28 11:14:56' "
       "where key = 'k' and domain = 'd' and issession=1"},
      // hasext
      {"hasext, no domain, ActiveX", sql::selectHasExt(kActiveX, "k", true, "d", 1),
       "select hasext from offline_cache where key = 'k' and domain='' and issession=1"},
      {"hasext, no domain, NPAPI", sql::selectHasExt(kNpapi, "k", true, "d", 1),
       "select hasext from offline_cache where key = 'k' and domain='' and issession= 1"},
      {"hasext, domain, ActiveX", sql::selectHasExt(kActiveX, "k", false, "d", 0),
       "select hasext from offline_cache where key = 'k' and domain='d' and issession=0"},
      {"hasext, domain, NPAPI", sql::selectHasExt(kNpapi, "k", false, "d", 0),
       "select hasext from offline_cache where key = 'k' and domain='d' and issession= 0"},
      // read short: the flavour's spelling, with the storage class beside the value
      {"read short, no domain, ActiveX", sql::selectValue(kActiveX, "k", true, "d", 1),
       "select value,typeof(value) from offline_cache where key = 'k' and domain='' and "
       "issession=1"},
      {"read short, no domain, NPAPI", sql::selectValue(kNpapi, "k", true, "d", 1),
       "select value,typeof(value) from offline_cache where key = 'k' and domain='' and "
       "issession= 1"},
      {"read short, domain, ActiveX", sql::selectValue(kActiveX, "k", false, "d", 0),
       "select value,typeof(value) from offline_cache where key = 'k' and domain='d' and "
       "issession=0"},
      {"read short, domain, NPAPI", sql::selectValue(kNpapi, "k", false, "d", 0),
       "select value,typeof(value) from offline_cache where key = 'k' and domain='d' and "
       "issession= 0"},
      // read pieces: the domain form ends with a blank
      {"read pieces, no domain", sql::selectPieces(7, true),
       "select value,typeof(value) from offline_cache_ext where parentid = 7"},
      {"read pieces, domain", sql::selectPieces(7, false),
       "select value,typeof(value) from offline_cache_ext where parentid = 7 "},
      // expiry
      {"timeout", sql::selectTimeout("k", "d"),
       "select timeout from offline_cache where key = 'k' and domain='d' and issession=0"},
      {"timeout, no domain", sql::selectTimeout("k", ""),
       "select timeout from offline_cache where key = 'k' and domain='' and issession=0"},
      // remove
      {"remove session, no domain", sql::removeItem("k", true, "d", 1),
       "delete from offline_cache where key='k' and domain='' and issession=1"},
      {"remove session, domain", sql::removeItem("k", false, "d", 1),
       "delete from offline_cache where key='k' and domain='d' and issession=1"},
      {"remove local, no domain", sql::removeItem("k", true, "d", 0),
       "delete from offline_cache where key='k' and domain='' and issession=0"},
      {"remove local, domain", sql::removeItem("k", false, "d", 0),
       "delete from offline_cache where key='k' and domain='d' and issession=0"},
      // clear
      {"list ids, no domain", sql::listIds(true, "d", 1),
       "select id from offline_cache where domain='' and issession=1"},
      {"list ids, domain", sql::listIds(false, "d", 0),
       "select id from offline_cache where domain='d' and issession=0"},
      {"clear, no domain (three blanks)", sql::clear(true, "d", 1),
       "delete   from offline_cache where domain='' and issession=1"},
      {"clear, domain", sql::clear(false, "d", 0),
       "delete from offline_cache where domain='d' and issession=0"},
      {"delete pieces", sql::deletePieces(7), "delete from offline_cache_ext where parentid = 7 "},
  };
  // EXPECT_EQ keeps going after a mismatch, so one run reports every case that differs, each
  // named.
  for (const StatementCase& c : cases) {
    EXPECT_EQ(c.actual, c.expected) << c.name;
  }
}

// Quotes inside quoted text are doubled, so no key, value or domain changes a statement's shape;
// ids are printed whole.
TEST(StoreStatementsTest, QuotedTextIsDoubledAndIdsArePrintedWhole) {
  // Both "it's" and "o'neil.com" have their quote doubled, while the NPAPI domain form still runs
  // "'and" together, so escaping does not change the flavour's blanks.
  EXPECT_EQ(sql::exists(kNpapi, "it's", false, "o'neil.com", 1),
            "select * from offline_cache where key = 'it''s' and domain='o''neil.com'and "
            "issession= 1");
  // Every quote is doubled, the timeout's included: "a''b" has two quotes and becomes 'a''''b',
  // and a key of one quote becomes '''', its doubled pair between the enclosing quotes.
  EXPECT_EQ(sql::insertShort("a''b", "'", "", "t'", 0),
            "insert into offline_cache(value,key,domain,timeout,issession) "
            "values('a''''b','''','','t''',0)");
  // The domain form of update uses ",timeout='t'" with no blanks, while the no-domain form has " ,
  // timeout= 't'"; key and domain are escaped the same way in the where clause.
  EXPECT_EQ(sql::update(kActiveX, "x'y", 0, "t", "k'", false, "d'", 1),
            "update offline_cache set value  = 'x''y',hasext= 0 ,timeout='t' "
            "where key = 'k''' and domain = 'd''' and issession=1");
  // The domain's leading quote is doubled, so all of the text stays inside one literal and the
  // statement is still a single delete with the same where clause.
  EXPECT_EQ(sql::clear(false, "'; drop table offline_cache; --", 1),
            "delete from offline_cache where domain='''; drop table offline_cache; --' and "
            "issession=1");
  // 4,000,000,000 is more than a 32-bit signed int can hold, so the id must come out as all ten
  // digits. The piece's single quote becomes '''' as in the code-page form.
  EXPECT_EQ(sql::insertPiece(4'000'000'000LL, "'"),
            "insert into offline_cache_ext (parentid,value) values( 4000000000,'''') ");
  // The piece delete prints the large id the same way, and its trailing blank is kept.
  EXPECT_EQ(sql::deletePieces(4'000'000'000LL),
            "delete from offline_cache_ext where parentid = 4000000000 ");
}

// The Unicode form goes where the code-page form goes, as a blob literal of the bytes in hex:
// the rest of each statement is the same text.
TEST(StoreStatementsTest, UnicodeValuesAreBlobLiteralsInTheSamePlaces) {
  // The value is four bytes and a quote. In a blob literal the quote becomes the hex digits 27
  // rather than being doubled, because the literal holds only hex digits.
  const ItemValue emoji = ItemValue::unicode("\xF0\x9F\x98\x80'");
  // The blob literal X'...' takes the place of the quoted value, with no quotes doubled; the key,
  // domain and timeout stay quoted text.
  EXPECT_EQ(sql::insertShort(emoji, "k", "d", "2017-07-28 11:14:56", 1),
            "insert into offline_cache(value,key,domain,timeout,issession) "
            "values(X'F09F988027','k','d','2017-07-28 11:14:56',1)");
  EXPECT_EQ(sql::insertPiece(42, emoji),
            "insert into offline_cache_ext (parentid,value) values( 42,X'F09F988027') ");
  // The ActiveX no-domain update keeps " , timeout= 't'" and "issession=1" around the blob, as in
  // the code-page form.
  EXPECT_EQ(sql::update(kActiveX, emoji, 0, "t", "k", true, "d", 1),
            "update offline_cache set value  = X'F09F988027',hasext= 0 , timeout= 't' "
            "where key = 'k' and domain = '' and issession=1");
  // NPAPI's no-domain update writes "issession = 0" with blanks on both sides, unlike the domain
  // form below.
  EXPECT_EQ(sql::update(kNpapi, emoji, 0, "t", "k", true, "d", 0),
            "update offline_cache set value  = X'F09F988027',hasext= 0 , timeout= 't' "
            "where key = 'k' and domain = '' and issession = 0");
  // NPAPI's domain form matches ActiveX's exactly: ",timeout='t'" and "issession=1".
  EXPECT_EQ(sql::update(kNpapi, emoji, 0, "t", "k", false, "d", 1),
            "update offline_cache set value  = X'F09F988027',hasext= 0 ,timeout='t' "
            "where key = 'k' and domain = 'd' and issession=1");
  // Every byte value spells as two upper-case digits.
  std::string all;
  // Bytes 1 to 255 in order, 255 in all, so the blob has 510 hex digits.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const std::string sql = sql::insertPiece(1, ItemValue::unicode(all));
  // The last 11 characters are the last four bytes, 252 to 255, as "FCFDFEFF", then "') ". This
  // shows upper-case digits and the trailing blank.
  EXPECT_EQ(sql.substr(sql.size() - 11), "FCFDFEFF') ");
  // The 60 characters end just after X', on the "0" of byte 1, which is spelled "01". This shows a
  // leading zero is kept, so each byte stays two digits.
  EXPECT_EQ(sql.substr(0, 60), "insert into offline_cache_ext (parentid,value) values( 1,X'0");
}

}  // namespace
}  // namespace ofc
