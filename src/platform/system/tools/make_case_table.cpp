// make-case-table: writes the simple case rules of every UTF-16 unit as C++ tables, so the
// platform's case calls (platform/system/text.h) need no Unicode library at run time.
// Run while building; the rules are those of the ICU the build machine has.
// Usage: make-case-table OUTPUT
#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int kBlockBits = 7;
constexpr int kBlockSize = 1 << kBlockBits;
constexpr int kBlocks = 0x10000 / kBlockSize;

// One unit's rules: the mappings as differences modulo 2^16 from the unit itself, so that
// ranges which map alike share one block.
struct Rule {
  uint16_t upper, lower, fold;
  uint8_t isLower;
  bool operator<(const Rule& o) const {
    return upper != o.upper   ? upper < o.upper
           : lower != o.lower ? lower < o.lower
           : fold != o.fold   ? fold < o.fold
                              : isLower < o.isLower;
  }
};

// A mapping that leaves the basic plane (or a surrogate unit) keeps the unit as it is.
uint16_t Difference(UChar32 unit, UChar32 mapped) {
  bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
  return surrogate || mapped >= 0x10000 ? 0 : uint16_t(mapped - unit);
}

Rule RuleOf(UChar32 unit) {
  bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
  return Rule{Difference(unit, u_toupper(unit)), Difference(unit, u_tolower(unit)),
              Difference(unit, u_foldCase(unit, U_FOLD_CASE_DEFAULT)),
              uint8_t(!surrogate && u_islower(unit) ? 1 : 0)};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-case-table OUTPUT\n");
    return 2;
  }
  std::map<std::vector<Rule>, int> known;
  std::vector<const std::vector<Rule>*> blocks;
  int blockOf[kBlocks];
  for (int b = 0; b < kBlocks; ++b) {
    std::vector<Rule> block;
    for (int i = 0; i < kBlockSize; ++i)
      block.push_back(RuleOf(UChar32(b * kBlockSize + i)));
    auto [at, added] = known.emplace(block, int(blocks.size()));
    if (added)
      blocks.push_back(&at->first);
    blockOf[b] = at->second;
  }
  if (blocks.size() > 256) {
    std::fprintf(stderr, "make-case-table: %zu blocks do not fit the index\n", blocks.size());
    return 1;
  }
  FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out,
               "// Simple case rules of every UTF-16 unit, from ICU %s. Made by make-case-table.\n",
               U_ICU_VERSION);
  std::fprintf(out, "constexpr int kCaseBlockBits = %d;\n", kBlockBits);
  std::fprintf(out, "constexpr uint8_t kCaseBlockOf[%d] = {", kBlocks);
  for (int b = 0; b < kBlocks; ++b)
    std::fprintf(out, "%s%d,", b % 32 == 0 ? "\n" : "", blockOf[b]);
  std::fprintf(out, "\n};\n");
  std::fprintf(out, "constexpr CaseRule kCaseBlocks[%zu][%d] = {\n", blocks.size(), kBlockSize);
  for (const std::vector<Rule>* block : blocks) {
    std::fprintf(out, "{");
    for (int i = 0; i < kBlockSize; ++i) {
      const Rule& r = (*block)[size_t(i)];
      std::fprintf(out, "%s{%u,%u,%u,%u},", i % 8 == 0 ? "\n" : "", r.upper, r.lower, r.fold,
                   r.isLower);
    }
    std::fprintf(out, "\n},\n");
  }
  std::fprintf(out, "};\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
