#include <errno.h>
#include <iconv.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/code_pages.h"

namespace ofc {
namespace {

constexpr unsigned kDefaultCodePage = 936;
// Both directions go through UCS-4, which glibc converts itself: with a loadable module on the
// wide side (UTF-16LE one way, UTF-32LE the other), turns of the two directions made glibc load
// and unload modules on every call, and a write that converts there and back paid for it.
constexpr const char* kWideName = "UCS-4LE";

std::string iconvName(unsigned codePage) {
  switch (codePage) {
    case kUtf8CodePage:
      return "UTF-8";
    case 20127:
      return "ASCII";
    case 28591:
      return "ISO-8859-1";
    case 936:
      // glibc's "CP936" reaches into GB18030's four-byte forms; the system's 936 is GBK, which
      // has no Thai, no emoji, no four-byte forms at all.
      return "GBK";
    case 54936:
      return "GB18030";
    default:
      return "CP" + std::to_string(codePage);
  }
}

// glibc loads and unloads its conversion modules inside iconv_open and iconv_close, under
// locks of the dynamic loader that the thread sanitizer cannot see; opening and closing under
// one lock of ours makes that ordering visible to it. The conversions themselves run unlocked.
std::mutex& descriptorMutex() {
  static std::mutex mutex;
  return mutex;
}

// One conversion direction; descriptors are opened per call because iconv state is not
// thread-safe and opening is cheap next to the conversion.
class Converter {
 public:
  Converter(const std::string& to, const std::string& from) {
    const std::lock_guard<std::mutex> lock(descriptorMutex());
    cd_ = ::iconv_open(to.c_str(), from.c_str());
  }
  ~Converter() {
    if (!ok()) return;
    const std::lock_guard<std::mutex> lock(descriptorMutex());
    ::iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure value is (iconv_t)-1
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts from `in` onwards into out_ until the input is used up (returns 0) or a byte
  // sequence cannot be converted (returns errno: EILSEQ or EINVAL); `in` and `inLeft` then
  // point at that sequence. A null `in` writes the sequence that ends a shifted state.
  int convert(const char*& in, size_t& inLeft) {
    for (;;) {
      // Grow geometrically so that many small calls stay linear in the text length.
      if (out_.size() - used_ < inLeft * 4 + 16) out_.resize(2 * out_.size() + inLeft * 4 + 16);
      char* outPtr = &out_[used_];
      size_t outLeft = out_.size() - used_;
      char* inPtr = const_cast<char*>(in);
      const size_t rc = ::iconv(cd_, in ? &inPtr : nullptr, &inLeft, &outPtr, &outLeft);
      const int error = errno;
      used_ = static_cast<size_t>(outPtr - out_.data());
      if (in) in = inPtr;
      if (rc != static_cast<size_t>(-1)) return 0;
      if (error != E2BIG) return error;
      out_.resize(2 * out_.size());
    }
  }

  void append(std::string_view bytes) {
    if (out_.size() - used_ < bytes.size()) out_.resize(2 * out_.size() + bytes.size());
    out_.replace(used_, bytes.size(), bytes);
    used_ += bytes.size();
  }

  // The converted bytes; the converter is spent afterwards.
  std::string take() {
    out_.resize(used_);
    return std::move(out_);
  }

 private:
  iconv_t cd_;
  std::string out_;
  size_t used_ = 0;
};

void appendUtf32Le(std::string& out, char32_t cp) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((cp >> shift) & 0xFF);
}

bool isSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

// The text as UCS-4LE (UTF-32LE); unpaired surrogates are unconvertible and become '?' at once.
std::string toUtf32Le(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 4);
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      appendUtf32Le(out, 0x10000 + ((char32_t{c} - 0xD800) << 10) + (text[i + 1] - 0xDC00u));
      ++i;
    } else {
      appendUtf32Le(out, isSurrogate(c) ? U'?' : char32_t{c});
    }
  }
  return out;
}

bool hasUnpairedSurrogate(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ++i;
    } else if (isSurrogate(c)) {
      return true;
    }
  }
  return false;
}

bool iconvKnows(unsigned codePage) {
  if (codePage == kUtf8CodePage) return true;
  const std::string name = iconvName(codePage);
  return Converter(name, kWideName).ok() && Converter(kWideName, name).ok();
}

unsigned initialCodePage() {
  const char* text = std::getenv("OFC_CODEPAGE");
  if (!text || !*text) return kDefaultCodePage;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (*end != '\0' || value == 0 || value > 65535 || text[0] == '-') return kDefaultCodePage;
  const auto codePage = static_cast<unsigned>(value);
  return iconvKnows(codePage) ? codePage : kDefaultCodePage;
}

class PosixCodePages : public CodePages {
 public:
  PosixCodePages() : ansi_(initialCodePage()), oem_(ansi_.load()) {}

  std::string fromUtf16(std::u16string_view text, unsigned codePage) override {
    return narrow(text, codePage, Unmappable::Question).value_or(std::string());
  }

  std::optional<std::string> fromUtf16Exactly(std::u16string_view text,
                                              unsigned codePage) override {
    std::optional<std::string> out = narrow(text, codePage, Unmappable::Stop);
    if (!out || toUtf16(*out, codePage) != text) return std::nullopt;
    return out;
  }

  std::u16string toUtf16(std::string_view text, unsigned codePage) override {
    if (text.empty()) return {};
    codePage = resolve(codePage);
    if (codePage == kUtf8CodePage) return utf8ToUtf16(text);
    Converter converter(kWideName, iconvName(codePage));
    if (!converter.ok()) return {};

    const char* in = text.data();
    size_t inLeft = text.size();
    for (;;) {
      const int error = converter.convert(in, inLeft);
      if (error == 0) break;
      converter.append(std::string_view("\xFD\xFF\0\0", 4));  // U+FFFD in UCS-4LE
      if (error == EINVAL) break;  // a sequence cut off by the end of the text
      ++in;
      --inLeft;
    }
    const std::string bytes = converter.take();
    std::u16string out;
    out.reserve(bytes.size() / 4);
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
      char32_t cp = 0;
      for (size_t b = 0; b < 4; ++b) {
        cp |= static_cast<char32_t>(static_cast<unsigned char>(bytes[i + b])) << (8 * b);
      }
      if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
      } else {
        out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      }
    }
    return out;
  }

  unsigned ansiCodePage() const override { return ansi_; }
  unsigned oemCodePage() const override { return oem_; }

  bool setBoth(unsigned codePage) {
    if (!iconvKnows(codePage)) return false;
    ansi_ = codePage;
    oem_ = codePage;
    return true;
  }

 private:
  enum class Unmappable {
    Question,  // a character the code page lacks becomes '?', as the system writes it
    Stop,      // the conversion gives nothing at the first such character
  };

  // The text in the code page; an unknown code page gives empty text.
  std::optional<std::string> narrow(std::u16string_view text, unsigned codePage,
                                    Unmappable unmappable) {
    if (text.empty()) return std::string();
    codePage = resolve(codePage);
    // An unpaired surrogate has no form in any code page (UTF-8 included).
    if (unmappable == Unmappable::Stop && hasUnpairedSurrogate(text)) return std::nullopt;
    if (codePage == kUtf8CodePage) return utf16ToUtf8(text);
    Converter converter(iconvName(codePage), kWideName);
    if (!converter.ok()) return std::string();

    const std::string wide = toUtf32Le(text);
    const char* in = wide.data();
    size_t inLeft = wide.size();
    while (converter.convert(in, inLeft) != 0) {
      if (unmappable == Unmappable::Stop) return std::nullopt;
      // The character has no form in the code page: write '?' instead and go on after it. The
      // system writes one '?' per UTF-16 unit, so two for a character beyond U+FFFF.
      const bool pair = static_cast<unsigned char>(in[2]) != 0 || in[3] != 0;
      for (int unit = 0; unit < (pair ? 2 : 1); ++unit) {
        const char* question = "?\0\0\0";
        size_t questionLeft = 4;
        converter.convert(question, questionLeft);
      }
      in += 4;
      inLeft -= 4;
    }
    const char* flush = nullptr;
    size_t none = 0;
    converter.convert(flush, none);
    return converter.take();
  }

  unsigned resolve(unsigned codePage) const {
    if (codePage == kAnsiCodePage) return ansi_;
    if (codePage == kOemCodePage) return oem_;
    return codePage;
  }

  std::atomic<unsigned> ansi_;
  std::atomic<unsigned> oem_;
};

PosixCodePages& instance() {
  static PosixCodePages codePages;
  return codePages;
}

}  // namespace

CodePages& systemCodePages() {
  return instance();
}

bool setSystemCodePage(unsigned codePage) {
  return instance().setBoth(codePage);
}

}  // namespace ofc
