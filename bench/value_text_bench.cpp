// The conversion a value goes through on its way into the store and back, alone, in the system
// code page 936: BM_ValueText/<value>/<step>. `today` is the plain conversion into the code page
// that every write made before values were kept whole; `store` decides the form (the round trip
// back for text the code page holds; for a value that ends in an emoji, the failed conversion and
// its WTF-8); `read` turns the stored form back into script text.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "platform/code_pages.h"
#include "script/value_text.h"

namespace ofc::bench {
namespace {

// ASCII, or the same ending in an emoji (U+1F600, two UTF-16 units): the values of the set/get
// rows of store_bench.cpp, as UTF-16.
std::u16string sampleText(size_t bytes, bool unicode) {
  std::u16string text(bytes, u'a');
  for (size_t i = 0; i < bytes; ++i) text[i] = static_cast<char16_t>(u'a' + i % 26);
  if (unicode) text.replace(bytes - 4, 4, u"\U0001F600");
  return text;
}

enum class Step { Today, Store, Read };

void valueText(benchmark::State& state, size_t bytes, bool unicode, Step step) {
  if (!setSystemCodePage(936)) {
    state.SkipWithError("the system code page cannot be made 936");
    return;
  }
  CodePages& pages = systemCodePages();
  const std::u16string text = sampleText(bytes, unicode);
  const ItemValue stored = valueFromText(pages, text, kAnsiCodePage);
  for (auto _ : state) {
    switch (step) {
      case Step::Today:
        benchmark::DoNotOptimize(pages.fromUtf16(text, kAnsiCodePage));
        break;
      case Step::Store:
        benchmark::DoNotOptimize(valueFromText(pages, text, kAnsiCodePage));
        break;
      case Step::Read:
        benchmark::DoNotOptimize(textOfValue(pages, stored, kAnsiCodePage));
        break;
    }
  }
}

void registerAll() {
  const std::pair<const char*, size_t> values[] = {{"short", 32}, {"8k", 8192}};
  const std::pair<const char*, Step> steps[] = {
      {"today", Step::Today}, {"store", Step::Store}, {"read", Step::Read}};
  for (const auto& [valueName, bytes] : values) {
    for (const bool unicode : {false, true}) {
      for (const auto& [stepName, step] : steps) {
        const std::string name =
            std::string("BM_ValueText/") + valueName + (unicode ? "-unicode/" : "/") + stepName;
        benchmark::RegisterBenchmark(name.c_str(),
                                     [bytes = bytes, unicode, step = step](benchmark::State& s) {
                                       valueText(s, bytes, unicode, step);
                                     })
            ->MinTime(0.2)
            ->Unit(benchmark::kMicrosecond);
      }
    }
  }
}

// Registered before main runs, beside the item benchmarks of the same program.
const bool registered = (registerAll(), true);

}  // namespace
}  // namespace ofc::bench
