// The texts of the item statements, exactly as other versions of the product and its readers of
// ofcache.db have always spelled them (double blanks and missing blanks included), with text
// between single quotes doubled. Where the flavours spell a statement differently, the flavour
// picks. `domain` is the calling page's domain; bGlobal true selects the no-domain form.
//
// Values in the code-page form go between single quotes as they always did, so such a statement
// is the same text, byte for byte, as ever; the Unicode form goes in as a blob literal X'<hex>'
// in the same place (item_value.h). The two value reads ask for typeof(value) beside the value,
// which tells the forms apart.
#pragma once

#include <string>

#include "store/flavour.h"
#include "store/item_value.h"

namespace ofc::sql {

std::string exists(const Flavour& f, const std::string& key, bool bGlobal,
                   const std::string& domain, int issession);
std::string insertShort(const ItemValue& value, const std::string& key,
                        const std::string& domainText, const std::string& timeout, int issession);
std::string insertLong(const std::string& key, const std::string& domainText,
                       const std::string& timeout, int issession);
std::string selectId(const std::string& key, bool bGlobal, const std::string& domain,
                     int issession);
std::string insertPiece(long long id, const ItemValue& piece);
std::string update(const Flavour& f, const ItemValue& value, int hasext, const std::string& timeout,
                   const std::string& key, bool bGlobal, const std::string& domain, int issession);
std::string selectHasExt(const Flavour& f, const std::string& key, bool bGlobal,
                         const std::string& domain, int issession);
// value, typeof(value)
std::string selectValue(const Flavour& f, const std::string& key, bool bGlobal,
                        const std::string& domain, int issession);
// value, typeof(value) of each piece, in the order they were written
std::string selectPieces(long long id, bool bGlobal);
std::string selectTimeout(const std::string& key, const std::string& domainText);
std::string removeItem(const std::string& key, bool bGlobal, const std::string& domain,
                       int issession);
std::string listIds(bool bGlobal, const std::string& domain, int issession);
// key, timeout of each item of the scope, in the order the items were first stored
std::string listKeys(bool bGlobal, const std::string& domain, int issession);
std::string clear(bool bGlobal, const std::string& domain, int issession);
std::string deletePieces(long long id);

}  // namespace ofc::sql

// Domain stamps and the sweeps.
namespace ofc::sql {

std::string stampRead(const std::string& domain);
std::string stampDelete(const std::string& domain);
std::string stampCount();
std::string stampExists(const std::string& domain);
std::string stampInsert(const std::string& now, const std::string& domain);
std::string stampUpdate(const std::string& now, const std::string& domain);
std::string domainItems(const std::string& domain);
std::string noDomainItems();
std::string deleteById(long long id);
std::string deleteNoDomainItem(const std::string& key, int issession);

}  // namespace ofc::sql
