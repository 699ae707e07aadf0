// A user's store as the helpdesk commands meet it, for their suites: items written by the store's
// own operations in two domains and the no-domain space (session, local, and a long value whose
// pieces split a GBK character), two stamps, and check and list run in process on it. The
// system code page is 936 while a test runs, so domains and values read as GBK.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "code_page_936_fixture.h"
#include "ofcache/inspect/check_command.h"
#include "ofcache/inspect/list_command.h"
#include "store/item_ops.h"
#include "store/statements.h"
#include "test_support.h"

namespace ofc::test {

// 例子.cn in GBK, as the plug-ins keep a DoMain.
constexpr const char* kGbkDomain = "\xc0\xfd\xd7\xd3.cn";
// 值 in GBK.
constexpr const char* kGbkValue = "\xd6\xb5";

// 5000 bytes: two pieces, the first ending inside a GBK character.
inline std::string longValue() {
  return std::string(4095, 'a') + kGbkValue + std::string(903, 'b');
}

// What a command printed and its exit status.
struct CommandRun {
  int status = -1;
  std::string out;
  std::string err;
};

class HostStoreTest : public CodePage936Test {
 protected:
  void SetUp() override {
    CodePage936Test::SetUp();
    p_.store().activate("", Activation::ScriptableObject);
    put("", {"g", true, Scope::Session}, "global");
    put("", {"long", true, Scope::Local}, longValue(), 0);
    put("a.com", {"k1", false, Scope::Session}, "v1");
    put("a.com", {"k2", false, Scope::Session}, kGbkValue);
    put("a.com", {"l1", false, Scope::Local}, "local", 3600);
    put(kGbkDomain, {"x", false, Scope::Local}, "xyz", 60);
    write(sql::stampInsert("2017-07-28 11:14:56", "a.com"));
    write(sql::stampInsert("2017-07-28 11:14:56", kGbkDomain));
  }

  void put(const std::string& domain, const ItemRef& item, const ItemValue& value,
           long long lSecond = -1) {
    PageStore page(p_.cacheStore());  // a page of that domain, as if opened elsewhere
    page.setCurrentDomain(domain);
    ASSERT_TRUE(storeSetItem(page, item, value, lSecond)) << item.key;
  }

  // Runs statements on a connection of the test's own, as another program writing the file.
  void write(const std::string& sql) {
    Connection connection = p_.inspect();
    ASSERT_EQ(connection.exec(sql), 0) << connection.errorMessage() << ": " << sql;
  }

  const std::string& storeFolder() const { return p_.storeFolder(); }

  CommandRun check(const std::optional<std::string>& store) {
    HostOptions options;
    options.command = HostOptions::Command::Check;
    options.storeFolder = store;
    return run([&](std::ostream& out, std::ostream& err) {
      return runCheckCommand(options, folders_, pages(), out, err);
    });
  }

  CommandRun list(const std::optional<std::string>& store,
                  const std::optional<std::string>& domain = std::nullopt, bool values = false) {
    HostOptions options;
    options.command = HostOptions::Command::List;
    options.storeFolder = store;
    options.listDomain = domain;
    options.listValues = values;
    return run([&](std::ostream& out, std::ostream& err) {
      return runListCommand(options, folders_, pages(), out, err);
    });
  }

  // Another program holds the write lock of the store for that long (from before the call on).
  template <class Call>
  CommandRun whileLocked(std::chrono::milliseconds hold, Call call) {
    Connection holder = p_.inspect();
    EXPECT_EQ(holder.exec("begin exclusive"), 0) << holder.errorMessage();
    std::thread release([&holder, hold] {
      std::this_thread::sleep_for(hold);
      holder.exec("commit");
    });
    CommandRun result = call();
    release.join();
    return result;
  }

  TestProcess p_{Flavour::npapi()};
  FakeFolders folders_;

 private:
  template <class Command>
  static CommandRun run(Command command) {
    std::ostringstream out;
    std::ostringstream err;
    CommandRun result;
    result.status = command(out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
  }
};

}  // namespace ofc::test
