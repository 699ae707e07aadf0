/*
 * Exercises the INI service on real files, each test in a fresh temporary folder. SetUp makes the
 * folder with mkdtemp and TearDown removes it, so every test starts without settings.ini. The
 * reading tests fix the parsing rules: section and key names are matched without regard to case or
 * surrounding blanks, quotes come off only in pairs, and the first matching key wins. The writing
 * tests require untouched lines to stay byte for byte, rejected names to leave no file, the file
 * mode to be kept and concurrent writes to be kept too.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ini_files.h"

namespace ofc {
namespace {

class PlatformIniFiles : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the trailing XXXXXX in place, so pattern must be mutable and is copied into
    // dir_ only after the call.
    std::string pattern = testing::TempDir() + "ofc_ini_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/settings.ini";
  }

  void TearDown() override {
    // A recursive removal through the shell takes whatever files a test left in the folder.
    const std::string command = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }

  void writeFile(const std::string& content) {
    // Binary mode keeps the CR LF and bare LF endings exactly as the test wrote them.
    std::ofstream file(path_, std::ios::binary);
    file << content;
  }

  std::string readFile() {
    std::ifstream file(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  static IniFiles& ini() { return systemIniFiles(); }

  std::string dir_;
  std::string path_;
};

TEST_F(PlatformIniFiles, MissingFileGivesDefaults) {
  EXPECT_EQ(ini().getString("General", "Name", "none", path_), "none");
  EXPECT_EQ(ini().getInt("General", "Count", 42, path_), 42);
}

TEST_F(PlatformIniFiles, ReadsValues) {
  // The file mixes a UTF-8 byte order mark, CR LF and LF endings, and a key before any section. It
  // also has padded names and values, a second Name in the same section, and a later repeat of
  // that section in lower case.
  writeFile(
      "\xEF\xBB\xBF; settings\r\n"
      "Orphan=before any section\r\n"
      "[General]\r\n"
      "  Name = Alice  \r\n"
      "Quoted=\"  spaced  \"\r\n"
      "Half=\"open\r\n"
      "Path=C:\\data=1\n"
      "; Hidden=comment\r\n"
      "Name=second\r\n"
      "[ Other ]\n"
      "Name=Bob\n"
      "[general]\r\n"
      "Late=in a repeated section");
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  // The BOM is skipped. Only the first '=' splits a line, so Path keeps "C:\data=1". An unclosed
  // quote stays in the value. Name gives Alice, not "second". The repeated [general] is still
  // searched. Commented keys, keys before any section and missing sections give the default.
  const Case cases[] = {
      {"General", "Name", "Alice"},     {"GENERAL", "name", "Alice"},
      {" General ", " NAME ", "Alice"}, {"General", "Quoted", "  spaced  "},
      {"General", "Half", "\"open"},    {"General", "Path", "C:\\data=1"},
      {"other", "name", "Bob"},         {"general", "late", "in a repeated section"},
      {"General", "Hidden", "default"}, {"General", "Orphan", "default"},
      {"Other", "Quoted", "default"},   {"Missing", "Name", "default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(ini().getString(c.section, c.key, "default", path_), c.expected);
  }
}

TEST_F(PlatformIniFiles, ReadsIntegers) {
  writeFile(
      "[Numbers]\n"
      "plain=5\n"
      "blanks= 7 \n"
      "negative=-3\n"
      "plus=+4\n"
      "trailing=12abc\n"
      "letters=abc\n"
      "hex=0x1F\n"
      "negativeHex=-0x10\n"
      "quoted=\"9\"\n"
      "empty=\n");
  struct Case {
    const char* key;
    int expected;
  };
  // getInt skips blanks and takes an optional sign. It stops at the first character that is not a
  // digit, so "12abc" gives 12. It reads 0x as hexadecimal, so "0x1F" is 31 and "-0x10" is -16.
  // Text without digits gives 0, and only an empty or missing value gives the default.
  const Case cases[] = {
      {"plain", 5},     {"blanks", 7},  {"negative", -3}, {"plus", 4},
      {"trailing", 12}, {"letters", 0}, {"hex", 31},      {"negativeHex", -16},
      {"quoted", 9},    {"empty", 99},  {"missing", 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The section is asked for as "numbers" against [Numbers] in the file.
    EXPECT_EQ(ini().getInt("numbers", c.key, 99, path_), c.expected);
  }
}

TEST_F(PlatformIniFiles, WriteCreatesTheFile) {
  ASSERT_TRUE(ini().writeString("General", "Name", "Alice", path_));
  // A new file gets the section header, then the key, both ending in CR LF.
  EXPECT_EQ(readFile(), "[General]\r\nName=Alice\r\n");
  EXPECT_EQ(ini().getString("general", "name", "", path_), "Alice");
}

TEST_F(PlatformIniFiles, WriteFailsWithoutTheFolder) {
  const std::string path = dir_ + "/missing/settings.ini";
  EXPECT_FALSE(ini().writeString("General", "Name", "Alice", path));
  struct stat info {};
  // The write must not create the missing parent folder.
  EXPECT_NE(::stat((dir_ + "/missing").c_str(), &info), 0);
}

TEST_F(PlatformIniFiles, WriteRejectsNamesThatCannotBeReadBack) {
  // Each of these would read back differently: an '=' in a key, a blank key, or a line break in a
  // value or in a section name.
  EXPECT_FALSE(ini().writeString("General", "a=b", "v", path_));
  EXPECT_FALSE(ini().writeString("General", " ", "v", path_));
  EXPECT_FALSE(ini().writeString("General", "key", "two\nlines", path_));
  EXPECT_FALSE(ini().writeString("Gen\r\neral", "key", "v", path_));
  // The line would read as a comment, or as a section header that takes the lines after it.
  EXPECT_FALSE(ini().writeString("General", ";note", "v", path_));
  EXPECT_FALSE(ini().writeString("General", " [Other]", "v", path_));
  // No rejected write may create the file.
  struct stat info {};
  EXPECT_NE(::stat(path_.c_str(), &info), 0);
}

// Every write below keeps the lines it does not change exactly as they were.
TEST_F(PlatformIniFiles, WritesEditTheFileInPlace) {
  // The line endings are mixed on purpose. In the cases below, inserted lines end in CR LF, while
  // the LF-ended Count line keeps its own ending.
  const std::string original =
      "; written by hand\r\n"
      "[General]\r\n"
      "name = Alice\r\n"
      "Count=1\n"
      "\r\n"
      "; next: Name=Bob\r\n"
      "[Other]\r\n"
      "Name=Bob\r\n"
      "odd line without equals\r\n";
  struct Case {
    const char* section;
    const char* key;
    const char* value;
    std::string expected;
  };
  // An existing key is matched regardless of case, and only the text after '=' changes, so "name =
  // " stays as written. An empty value leaves "Count=". A new key goes after the section's last
  // key line: in [General] before the blank line and comment, in [Other] before the line without
  // '='. A new section is appended after a blank line.
  const Case cases[] = {
      {"GENERAL", "Name", "Carol",
       "; written by hand\r\n[General]\r\nname = Carol\r\nCount=1\n\r\n"
       "; next: Name=Bob\r\n[Other]\r\nName=Bob\r\nodd line without equals\r\n"},
      {"general", "count", "",
       "; written by hand\r\n[General]\r\nname = Alice\r\nCount=\n\r\n"
       "; next: Name=Bob\r\n[Other]\r\nName=Bob\r\nodd line without equals\r\n"},
      {"General", "Colour", "red",
       "; written by hand\r\n[General]\r\nname = Alice\r\nCount=1\nColour=red\r\n\r\n"
       "; next: Name=Bob\r\n[Other]\r\nName=Bob\r\nodd line without equals\r\n"},
      {"Other", "Age", "30",
       "; written by hand\r\n[General]\r\nname = Alice\r\nCount=1\n\r\n"
       "; next: Name=Bob\r\n[Other]\r\nName=Bob\r\nAge=30\r\nodd line without equals\r\n"},
      {"New", "Key", "v", original + "\r\n[New]\r\nKey=v\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    // The file is rewritten for each case, so no case builds on an earlier one.
    writeFile(original);
    ASSERT_TRUE(ini().writeString(c.section, c.key, c.value, path_));
    EXPECT_EQ(readFile(), c.expected);
    EXPECT_EQ(ini().getString(c.section, c.key, "default", path_), c.value);
  }
}

TEST_F(PlatformIniFiles, WritesAfterAnUnterminatedLastLine) {
  struct Case {
    std::string original;
    const char* section;
    std::string expected;
  };
  // When the last line has no ending, CR LF is added before the new line, whatever ending the file
  // uses elsewhere. A leading BOM stays first.
  const Case cases[] = {
      {"[A]\r\nx=1", "A", "[A]\r\nx=1\r\nk=v\r\n"},
      {"[A]", "A", "[A]\r\nk=v\r\n"},
      {"[A]\nx=1", "B", "[A]\nx=1\r\n\r\n[B]\r\nk=v\r\n"},
      {"\xEF\xBB\xBF[A]\r\n", "A", "\xEF\xBB\xBF[A]\r\nk=v\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.original));
    writeFile(c.original);
    ASSERT_TRUE(ini().writeString(c.section, "k", "v", path_));
    EXPECT_EQ(readFile(), c.expected);
  }
}

TEST_F(PlatformIniFiles, WriteKeepsTheFileMode) {
  writeFile("[A]\nx=1\n");
  // This mode differs from what a new file usually gets, so the check shows the write kept the
  // existing mode.
  ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
  ASSERT_TRUE(ini().writeString("A", "x", "2", path_));
  struct stat info {};
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  // Only the permission bits are compared, since st_mode also holds the file type.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(PlatformIniFiles, ConcurrentWritesAreAllKept) {
  std::vector<std::thread> threads;
  // Four threads write 25 keys each, two threads to each of sections S0 and S1, all to the same
  // file.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < 25; ++i) {
        const std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
        ini().writeString("S" + std::to_string(t % 2), key, std::to_string(i), path_);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // All 100 keys must be present afterwards. A write lost in any thread reads as the default -1.
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < 25; ++i) {
      const std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
      EXPECT_EQ(ini().getInt("S" + std::to_string(t % 2), key, -1, path_), i) << key;
    }
  }
}

}  // namespace
}  // namespace ofc
