#include "desktop/booking.h"

#include "desktop/command_lines.h"
#include "desktop/download_address.h"
#include "desktop/product_entries.h"

namespace ofc {
namespace {

constexpr const char* kBookingProgram = "Hubrunner.exe";
constexpr const char* kDiagnosticKey = "software\\MozillaPlugins\\@ZQK/ZQKA";

struct Questions {
  const char* visit;    // after "请至" and the download address
  const char* missing;  // the question of the form with a download address
};

std::optional<ProductEntry> editionEntry(int32_t edition) {
  switch (edition) {
    case 0:
      return ProductEntry::Zabrenta;
    case 1:
      return ProductEntry::ZabrentaPersonal;
    case 2:
      return ProductEntry::ZabrentaEnterprise;
    default:
      return std::nullopt;
  }
}

Questions editionQuestions(ProductEntry entry) {
  switch (entry) {
    case ProductEntry::ZabrentaPersonal:
      return {"下载安装个人版Zabrenta,点击确定跳转",
              "您的电脑上没有安装个人版Zabrenta,点击确定前往下载页。"};
    case ProductEntry::ZabrentaEnterprise:
      return {"下载安装企业版Zabrenta,点击确定跳转",
              "您的电脑上没有安装企业版Zabrenta,点击确定前往下载页。"};
    case ProductEntry::Zabrenta:
    case ProductEntry::Dremlock:
      break;
  }
  return {"下载安装Zabrenta,点击确定跳转", "您的电脑上没有安装Zabrenta,点击确定前往下载页。"};
}

// Starts a program with the default verb, no working folder and SW_SHOW.
void startProgram(const Companion& companion, const std::string& program,
                  const std::string& parameters) {
  ShellLaunch launch;
  launch.file = program;
  launch.parameters = parameters;
  companion.platform.programs->shellExecute(launch);
}

// Starts the booking program with the booking command line. The NPAPI flavour
// builds both texts in 264-byte buffers: what does not fit is not started, for a cut path or
// command would start something else.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the page's three texts in its order
void startBooking(const Companion& companion, const std::string& program,
                  const std::string& strBusinessType, const std::string& strTransportType,
                  const std::string& strBookingData) {
  const std::string commandLine = bookingCommandLine(commandText(companion, strBusinessType),
                                                     commandText(companion, strTransportType),
                                                     commandText(companion, strBookingData));
  if (companion.flavour.isNpapi() && (!fitsBuffer(companion, program, kCommandBufferBytes) ||
                                      !fitsBuffer(companion, commandLine, kCommandBufferBytes))) {
    return;
  }
  // The booking program parses its parameter text itself: it gets the text as written.
  startProgram(companion, program, commandLine);
}

// Asks the question and opens the address when the user presses OK.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the question and its address go as a pair
void askToDownload(const Companion& companion, const std::string& question,
                   const std::string& address) {
  if (companion.notices.showNotice(question, kBookingCaption, kNoticeOkCancel) != kButtonOk) {
    return;
  }
  if (!isWebAddress(address)) return;
  ShellLaunch launch;
  launch.verb = "open";
  launch.file = address;
  launch.directory = "";
  companion.platform.programs->shellExecute(launch);
}

// The edition's entry; on success starts the booking program, on failure asks the question
// (made of the edition's questions) that leads to the address.
template <class Question>
void openEdition(const Companion& companion, const std::string& strBusinessType,
                 const std::string& strTransportType, const std::string& strBookingData,
                 int32_t edition, const std::string& address, Question question) {
  const std::optional<ProductEntry> entry = editionEntry(edition);
  if (!entry) return;
  const std::optional<std::string> location = readProductEntry(companion, *entry, false);
  if (!location) {
    askToDownload(companion, question(editionQuestions(*entry)), address);
    return;
  }
  startBooking(companion, *location + "\\" + kBookingProgram, strBusinessType, strTransportType,
               strBookingData);
}

// A command line that runs a program: the program quoted when it holds a blank, so that the
// system does not try its first words as programs of their own.
std::string programCommand(const std::string& program, const std::string& arguments) {
  return quoteArgument(program) + arguments;
}

void showCheck(const Companion& companion, const std::string& text, const char* caption) {
  companion.notices.showNotice(text, caption, kNoticeOk);
}

}  // namespace

void openBookingForm(const Companion& companion, const std::string& strBusinessType,
                     const std::string& strTransportType, const std::string& strBookingData) {
  const std::optional<std::string> location =
      readProductEntry(companion, ProductEntry::Zabrenta, true);
  if (!location) return;
  const std::string program = *location + kBookingProgram;
  if (!companion.platform.programs->fileExists(program)) return;
  startBooking(companion, program, strBusinessType, strTransportType, strBookingData);
}

void openBookingFormEdition(const Companion& companion, const std::string& strBusinessType,
                            const std::string& strTransportType, const std::string& strBookingData,
                            int32_t edition) {
  openEdition(companion, strBusinessType, strTransportType, strBookingData, edition,
              kZabrentaDownloadAddress, [](const Questions& questions) {
                return std::string("请至") + kZabrentaDownloadAddress + questions.visit;
              });
}

void openBookingFormOrDownload(const Companion& companion, const std::string& strBusinessType,
                               const std::string& strTransportType,
                               const std::string& strBookingData,
                               const std::string& downloadAddress, int32_t edition) {
  openEdition(companion, strBusinessType, strTransportType, strBookingData, edition,
              commandText(companion, downloadAddress),
              [](const Questions& questions) { return std::string(questions.missing); });
}

void openBookingFormSumCheck(const Companion& companion, int32_t first,
                             std::optional<int32_t> second) {
  showCheck(companion, "1", "相加");
  const std::optional<std::string> pluginPath =
      companion.platform.registry->readString(RegistryRoot::CurrentUser, kDiagnosticKey, "Path");
  if (!pluginPath || !fitsBuffer(companion, *pluginPath, kValueBufferBytes)) return;
  const size_t lastSeparator = pluginPath->rfind('\\');
  if (lastSeparator == std::string::npos) return;
  // In 64 bits the sum of two 32-bit numbers cannot overflow.
  const std::string sum = std::to_string(int64_t{first} + second.value_or(0));
  const std::string program = pluginPath->substr(0, lastSeparator) + "\\" + kBookingProgram;
  showCheck(companion, sum, "Firefox");
  showCheck(companion, program + " " + sum, "Firefox");
  companion.platform.programs->winExec(programCommand(program, " " + sum), kShowStateShow);
}

void openBookingFormLaunchCheck(const Companion& companion) {
  showCheck(companion, "1", "相加");
  const std::optional<std::string> location =
      readProductEntry(companion, ProductEntry::Zabrenta, false);
  if (!location) return;
  const std::string program = *location + kBookingProgram;
  if (companion.flavour.isNpapi() && !fitsBuffer(companion, program, kCommandBufferBytes)) return;
  startProgram(companion, program, "Booking###");
  Programs& programs = *companion.platform.programs;
  showCheck(companion, program, "GoogleX");
  std::string arguments = " Booking";
  showCheck(companion, program + arguments, "Google1");
  programs.winExec(programCommand(program, arguments), kShowStateHide);
  showCheck(companion, program + arguments, "Google2");
  arguments += "###1###2###3";
  showCheck(companion, program + arguments, "Google3");
  programs.winExec(programCommand(program, arguments), kShowStateHide);
}

}  // namespace ofc
