// Single-unit case rules from tables made at build time (tools/make_case_table.cpp).
#include <cstdint>

#include "platform/system/text.h"

namespace {

// A unit's upper, lower and folded forms as differences modulo 2^16 from the unit.
struct CaseRule {
  uint16_t upper, lower, fold;
  uint8_t isLower;
};

#include "case_table.inc"

const CaseRule& RuleOf(char16_t unit) {
  return kCaseBlocks[kCaseBlockOf[unit >> kCaseBlockBits]][unit & ((1u << kCaseBlockBits) - 1)];
}

}  // namespace

BOOL IsCharLowerW(WCHAR ch) {
  return RuleOf(ch).isLower != 0 ? TRUE : FALSE;
}

WCHAR CharUpperUnit(WCHAR ch) {
  return WCHAR(ch + RuleOf(ch).upper);
}

WCHAR CharLowerUnit(WCHAR ch) {
  return WCHAR(ch + RuleOf(ch).lower);
}

namespace platform {

char16_t FoldCaseUnit(char16_t unit) {
  return char16_t(unit + RuleOf(unit).fold);
}

}  // namespace platform
