// Machine identity: the machine serial from volume serials, its diagnostic lines, and the NetBIOS
// sequence behind the adapter address, against a fake desktop.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/machine_identity.h"
#include "flavour_param.h"
#include "script/control_methods.h"
#include "script/npapi_methods.h"
#include "test_support.h"

namespace ofc::test {
namespace {

// Each case checks the work text before the machine serial, so a failure shows whether the digit
// reversal with its appended digits went wrong or the five-group arithmetic did.
TEST(MachineSerial, FromVolumeSerials) {
  struct Case {
    uint32_t volumeSerial;
    const char* workText;
    const char* machineSerial;
  };
  const Case cases[] = {
      // Reversed 987654321; the first digit 9 names position 9, a 1: (9 + 7 + 7 + 1) / 4 = 6.
      {1234567890, "9876543218170395264018375", "592590-259308-102234-315840-110250"},
      {305419896, "6989145038170395264018375", "419346-270228-102234-315840-110250"},
      // Trailing zeros become leading zeros, which are skipped: the constant moves forward.
      {1000, "1817039526401837592640183", "36340-79052-80366-151852-80366"},
      {1000000000, "1817039526401837592640183", "36340-79052-80366-151852-80366"},
      {2, "2817039526401837592640183", "112680-158104-160732-303704-160732"},
      // Reversed 2147483641 still fits; 5927694924 and 7463847412 saturate at 2147483647, and a
      // group of "01837" prints without its zero.
      {1463847412, "2147483641817039526401837", "21474-83641-81703-95264-1837"},
      {4294967295, "2147483647817039526401837", "21474-83647-81703-95264-1837"},
      {2147483647, "2147483647817039526401837", "21474-83647-81703-95264-1837"},
      // Serial 0: the first digit 0 names no position, and that term counts 0: (0 + 0 + 8) / 4.
      {0, "0817039526401837592640183", "16340-79052-80366-151852-80366"},
  };
  // SCOPED_TRACE tags both expectations with the volume serial, since every row runs in the same
  // loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volumeSerial);
    EXPECT_EQ(serialWorkText(c.volumeSerial), c.workText);
    EXPECT_EQ(machineSerial(c.volumeSerial), c.machineSerial);
  }
}

// reverseDigitsToInt reverses the text and then parses it as strtol does. Leading blanks and a
// sign are accepted, parsing stops at the first non-digit, and the result is clamped to int32. For
// example, "21+ " becomes " +12" and gives 12, "12x" becomes "x21" and gives 0, and "12-" becomes
// "-21" and gives -21.
TEST(MachineSerial, ReversedDigitsReadAsStrtolReads) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // "7463847412" becomes 2147483647, "8463847412-" becomes -2147483648, and one more in either
  // direction is clamped to the nearest limit.
  const Case cases[] = {
      {"123", 321},
      {"0001", 1000},
      {"1000", 1},
      {"0", 0},
      {"", 0},
      {"12x", 0},
      {"x21", 12},
      {"12-", -21},
      {"21+ ", 12},
      {"7463847412", INT32_MAX},  // exactly the largest
      {"8463847412", INT32_MAX},
      {"99999999999999999999", INT32_MAX},
      {"8463847412-", INT32_MIN},  // exactly the smallest
      {"9463847412-", INT32_MIN},
  };
  for (const Case& c : cases) {
    // The quoted text is streamed so a failing row is recognisable, including the empty one.
    EXPECT_EQ(reverseDigitsToInt(c.text), c.value) << '"' << c.text << '"';
  }
}

// The third argument picks one of five groups of the 25-character work text. Any index outside 0
// to 4, such as 5 or -1, gives 0 instead of reading past the text.
TEST(MachineSerial, GroupsStayInsideTheWorkText) {
  const std::string work = "1817039526401837592640183";
  EXPECT_EQ(serialGroup(work, 2, 0), 36340);
  EXPECT_EQ(serialGroup(work, 2, 4), 80366);
  EXPECT_EQ(serialGroup(work, 2, 5), 0);
  EXPECT_EQ(serialGroup(work, 2, -1), 0);
  // A shorter text reads its missing digits as 0; a character that is no digit reads as 0.
  EXPECT_EQ(serialGroup("12", 1, 0), 12000);
  // Unlike reverseDigitsToInt, a non-digit here does not end the read. It counts as a 0 in its
  // place, so "1x3y5" reads as 10305.
  EXPECT_EQ(serialGroup("1x3y5", 1, 0), 10305);
}

class MachineIdentityTest : public ::testing::TestWithParam<Flavour> {
 protected:
  // Each parameterised test gets a fresh TestProcess of the flavour under test, so desktop
  // settings and output do not carry over between tests.
  TestProcess p_{GetParam()};
};

// Both flavours answer the same serial and write the same lines, in the ANSI code page (936).
TEST_P(MachineIdentityTest, SerialNumberAndItsDiagnosticLines) {
  // The serial comes from the volume of the drive holding the system directory, so both the
  // directory and that drive's volume must be set.
  p_.desktop().setSystemDirectory("C:\\Windows\\system32");
  p_.desktop().setVolume("C:\\", "SYS", 1234567890);
  std::string serial;
  // NPAPI reaches the method by name through invoke with one int argument and must return a
  // string. ActiveX calls the control directly and returns UTF-16, which is converted for the
  // comparison.
  if (GetParam().isNpapi()) {
    NpapiMethods methods(p_.process(), "");
    ScriptValue result;
    ASSERT_TRUE(methods.invoke("getSerialNumber", {ScriptValue::makeInt(7)}, result));
    ASSERT_TRUE(result.isString());
    serial = result.stringValue;
  } else {
    ControlMethods control(p_.process());
    serial = utf16ToUtf8(control.getSerialNumber());
  }
  // This is the same serial as the 1234567890 row of FromVolumeSerials, so both flavours share one
  // computation.
  EXPECT_EQ(serial, "592590-259308-102234-315840-110250");
  // take() empties the output, so the expected text is everything the one call wrote. That is two
  // lines, carrying the volume name SYS and the decimal serial, each ending in a newline and a
  // space.
  EXPECT_EQ(p_.output().take(),
            "c\xC5\xCC\xB5\xC4\xBE\xED\xB1\xEA\xA3\xBASYS\n "
            "c\xC5\xCC\xB5\xC4\xD0\xF2\xC1\xD0\xBA\xC5\xA3\xBA"
            "1234567890\n ");
}

TEST_P(MachineIdentityTest, SerialNumberOfTheDriveTheSystemDirectoryIsOn) {
  p_.desktop().setSystemDirectory("D:\\WINNT\\system32");
  p_.desktop().setVolume("C:\\", "C", 1);
  p_.desktop().setVolume("D:\\", "", 1000);
  EXPECT_EQ(getSerialNumber(p_.process().platform()), "36340-79052-80366-151852-80366");
}

TEST_P(MachineIdentityTest, UnreadableVolumeGivesEmptyTextAndNoLines) {
  EXPECT_EQ(getSerialNumber(p_.process().platform()), "");  // no system directory
  p_.desktop().setSystemDirectory("C:\\Windows\\system32");
  EXPECT_EQ(getSerialNumber(p_.process().platform()), "");  // no volume information
  // One take() after both calls shows that neither failing path wrote a line.
  EXPECT_EQ(p_.output().take(), "");
}

TEST_P(MachineIdentityTest, MacNumberAndTheActiveXLine) {
  // Enumeration code 0 lists only LANA 4, and that adapter's reset and status both succeed.
  p_.desktop().setLanaEnumeration(0, {4});
  p_.desktop().setAdapter(4, 0, 0, {0x00, 0x1a, 0x2b, 0xc3, 0xd4, 0xff});
  std::string address;
  if (GetParam().isNpapi()) {
    NpapiMethods methods(p_.process(), "");
    ScriptValue result;
    ASSERT_TRUE(methods.invoke("getMacNumber", {}, result));
    address = result.stringValue;
  } else {
    ControlMethods control(p_.process());
    address = utf16ToUtf8(control.getMacNumber());
  }
  EXPECT_EQ(address, "00-1A-2B-C3-D4-FF");
  // Only ActiveX writes the address line, padded by three blanks before the newline. On failure it
  // still writes the line, with no address.
  EXPECT_EQ(p_.output().take(),
            GetParam().isNpapi() ? "" : "The Mac Address is : 00-1A-2B-C3-D4-FF   \n");

  p_.desktop().setLanaEnumeration(0x40, {});
  // Enumeration fails with code 0x40. The second argument tells getMacNumber whether to write the
  // line, and here it follows the flavour.
  EXPECT_EQ(getMacNumber(p_.process().platform(), GetParam().isActiveX()), "");
  EXPECT_EQ(p_.output().take(), GetParam().isNpapi() ? "" : "The Mac Address is :    \n");
}

INSTANTIATE_TEST_SUITE_P(Flavours, MachineIdentityTest,
                         ::testing::Values(Flavour::activeX(), Flavour::npapi()), flavourName);

// From the cases: readAdapterAddress enumerates, then resets the enumerated LANAs in order until
// one succeeds. It then reads the status of the first enumerated LANA, not the one whose reset
// succeeded. It returns the failing step's code, or 0, and empties the address on any failure.
TEST(AdapterAddress, NetBiosSequence) {
  const AdapterAddress first = {0xaa, 0xbb, 0xcc, 0x01, 0x02, 0x03};
  const AdapterAddress second = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
  struct Case {
    const char* name;
    uint8_t enumCode;
    std::vector<uint8_t> lanas;
    uint8_t reset0, status0;  // LANA 0
    uint8_t reset3, status3;  // LANA 3
    uint8_t reset5, status5;  // LANA 5
    int code;
    const char* address;
    std::vector<std::string> commands;
  };
  const std::vector<Case> cases = {
      {"first LANA answers",
       0,
       {3, 5},
       0,
       0,
       0,
       0,
       0,
       0,
       0,
       "AA-BB-CC-01-02-03",
       {"enum", "reset 3", "status 3"}},
      {"the status is the first LANA's even when only a later reset succeeds",
       0,
       {3, 5},
       0,
       0,
       0x23,
       0,
       0,
       0,
       0,
       "AA-BB-CC-01-02-03",
       {"enum", "reset 3", "reset 5", "status 3"}},
      {"every reset fails: the last code",
       0,
       {3, 5},
       0,
       0,
       0x23,
       0,
       0x34,
       0,
       0x34,
       "",
       {"enum", "reset 3", "reset 5"}},
      {"enumeration fails", 0x40, {3}, 0, 0, 0, 0, 0, 0, 0x40, "", {"enum"}},
      {"nothing enumerated: the zeroed buffer names LANA 0",
       0,
       {},
       0,
       0,
       0,
       0,
       0,
       0,
       0,
       "10-20-30-40-50-60",
       {"enum", "status 0"}},
      {"status fails", 0, {5}, 0, 0, 0, 0, 0, 0x05, 0x05, "", {"enum", "reset 5", "status 5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh FakeDesktop per case keeps the recorded NetBIOS commands to this case alone.
    FakeDesktop desktop;
    desktop.setLanaEnumeration(c.enumCode, c.lanas);
    // LANA 3 holds a different address from LANAs 0 and 5, so the returned address shows which
    // LANA's status was read.
    desktop.setAdapter(0, c.reset0, c.status0, second);
    desktop.setAdapter(3, c.reset3, c.status3, first);
    desktop.setAdapter(5, c.reset5, c.status5, second);
    // The address starts as "stale", so the rows expecting "" prove a failure overwrites it.
    std::string address = "stale";
    EXPECT_EQ(readAdapterAddress(desktop, address), c.code);
    EXPECT_EQ(address, c.address);
    EXPECT_EQ(desktop.takeNetBiosCommands(), c.commands);
  }
}

}  // namespace
}  // namespace ofc::test
