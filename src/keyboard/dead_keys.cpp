// The dead-key composition table.
#include "keyboard/dead_keys.h"

#include "settings/debug_log.h"

namespace {

// One row of an accent's table: the character typed after the dead key and the single precomposed
// UTF-16 unit that replaces it. Upper and lower case need a row each, since the lookup compares
// base exactly.
struct Composition {
  char16_t base;
  char16_t result;
};

// clang-format off
constexpr Composition kSolidus[] = {
    {u'L', 0x0141}, {u'O', 0x00D8}, {u'l', 0x0142}, {u'o', 0x00F8}};
// Shared by 0x005E and 0x02C6, so either one followed by a gives 0x00E2. A letter without a row
// here, such as b, comes out plain.
constexpr Composition kCircumflex[] = {
    {u'A', 0x00C2}, {u'C', 0x0108}, {u'E', 0x00CA}, {u'G', 0x011C}, {u'H', 0x0124},
    {u'I', 0x00CE}, {u'J', 0x0134}, {u'O', 0x00D4}, {u'S', 0x015C}, {u'U', 0x00DB},
    {u'W', 0x0174}, {u'Y', 0x0176}, {u'a', 0x00E2}, {u'c', 0x0109}, {u'e', 0x00EA},
    {u'g', 0x011D}, {u'h', 0x0125}, {u'i', 0x00EE}, {u'j', 0x0135}, {u'o', 0x00F4},
    {u's', 0x015D}, {u'u', 0x00FB}, {u'w', 0x0175}, {u'y', 0x0177}};
constexpr Composition kGrave[] = {
    {u'A', 0x00C0}, {u'E', 0x00C8}, {u'I', 0x00CC}, {u'O', 0x00D2}, {u'U', 0x00D9},
    {u'W', 0x1E80}, {u'Y', 0x1EF2}, {u'a', 0x00E0}, {u'e', 0x00E8}, {u'i', 0x00EC},
    {u'o', 0x00F2}, {u'u', 0x00F9}, {u'w', 0x1E81}, {u'y', 0x1EF3}};
// W and w give the letters with diaeresis, as they always have on this keyboard.
constexpr Composition kTilde[] = {
    {u'A', 0x00C3}, {u'I', 0x0128}, {u'N', 0x00D1}, {u'O', 0x00D5}, {u'U', 0x0168},
    {u'W', 0x1E84}, {u'a', 0x00E3}, {u'i', 0x0129}, {u'n', 0x00F1}, {u'o', 0x00F5},
    {u'u', 0x0169}, {u'w', 0x1E85}};
constexpr Composition kDiaeresis[] = {
    {u'A', 0x00C4}, {u'E', 0x00CB}, {u'I', 0x00CF}, {u'O', 0x00D6}, {u'U', 0x00DC},
    {u'W', 0x1E84}, {u'Y', 0x0178}, {u'a', 0x00E4}, {u'e', 0x00EB}, {u'i', 0x00EF},
    {u'o', 0x00F6}, {u'u', 0x00FC}, {u'w', 0x1E85}, {u'y', 0x00FF}};
// Z and z give the letters with dot above.
constexpr Composition kMacron[] = {
    {u'A', 0x0100}, {u'E', 0x0112}, {u'I', 0x012A}, {u'O', 0x014C}, {u'U', 0x016A},
    {u'Z', 0x017B}, {u'a', 0x0101}, {u'e', 0x0113}, {u'i', 0x012B}, {u'o', 0x014D},
    {u'u', 0x016B}, {u'z', 0x017C}};
// Reached from both 0x00B4 and 0x02B9, so a row added here takes effect for both dead keys.
constexpr Composition kAcute[] = {
    {u'A', 0x00C1}, {u'C', 0x0106}, {u'E', 0x00C9}, {u'I', 0x00CD}, {u'L', 0x0139},
    {u'N', 0x0143}, {u'O', 0x00D3}, {u'R', 0x0154}, {u'S', 0x015A}, {u'U', 0x00DA},
    {u'W', 0x1E82}, {u'Y', 0x00DD}, {u'Z', 0x0179}, {u'a', 0x00E1}, {u'c', 0x0107},
    {u'e', 0x00E9}, {u'i', 0x00ED}, {u'l', 0x013A}, {u'n', 0x0144}, {u'o', 0x00F3},
    {u'r', 0x0155}, {u's', 0x015B}, {u'u', 0x00FA}, {u'w', 0x1E83}, {u'y', 0x00FD},
    {u'z', 0x017A}};
constexpr Composition kCedilla[] = {
    {u'C', 0x00C7}, {u'G', 0x0122}, {u'K', 0x0136}, {u'L', 0x013B}, {u'N', 0x0145},
    {u'R', 0x0156}, {u'S', 0x015E}, {u'T', 0x0162}, {u'c', 0x00E7}, {u'g', 0x0123},
    {u'k', 0x0137}, {u'l', 0x013C}, {u'n', 0x0146}, {u'r', 0x0157}, {u's', 0x015F},
    {u't', 0x0163}};
constexpr Composition kCaron[] = {
    {u'C', 0x010C}, {u'D', 0x010E}, {u'E', 0x011A}, {u'L', 0x013D}, {u'N', 0x0147},
    {u'R', 0x0158}, {u'S', 0x0160}, {u'T', 0x0164}, {u'Z', 0x017D}, {u'c', 0x010D},
    {u'd', 0x010F}, {u'e', 0x011B}, {u'l', 0x013E}, {u'n', 0x0148}, {u'r', 0x0159},
    {u's', 0x0161}, {u't', 0x0165}, {u'z', 0x017E}};
constexpr Composition kBreve[] = {
    {u'A', 0x0102}, {u'E', 0x0114}, {u'G', 0x011E}, {u'I', 0x012C}, {u'O', 0x014E},
    {u'U', 0x016C}, {u'a', 0x0103}, {u'e', 0x0115}, {u'g', 0x011F}, {u'i', 0x012D},
    {u'o', 0x014F}, {u'u', 0x016D}};
// i gives the dotless i, as it always has on this keyboard.
constexpr Composition kDotAbove[] = {
    {u'C', 0x010A}, {u'E', 0x0116}, {u'G', 0x0120}, {u'I', 0x0130}, {u'L', 0x013F},
    {u'Z', 0x017B}, {u'c', 0x010B}, {u'e', 0x0117}, {u'g', 0x0121}, {u'i', 0x0131},
    {u'l', 0x0140}, {u'z', 0x017C}};
constexpr Composition kRingAbove[] = {
    {u'A', 0x00C5}, {u'U', 0x016E}, {u'a', 0x00E5}, {u'u', 0x016F}};
// Serves the spacing ogonek 0x02DB and the combining one 0x0328 alike.
constexpr Composition kOgonek[] = {
    {u'A', 0x0104}, {u'E', 0x0118}, {u'I', 0x012E}, {u'U', 0x0172}, {u'a', 0x0105},
    {u'e', 0x0119}, {u'i', 0x012F}, {u'u', 0x0173}};
constexpr Composition kDoubleAcute[] = {
    {u'O', 0x0150}, {u'U', 0x0170}, {u'o', 0x0151}, {u'u', 0x0171}};
// The bases are small Greek letters, not Latin look-alikes: 0x03B1 (alpha) gives 0x03AC, while a
// Latin a or a capital alpha finds no row and stays as typed.
constexpr Composition kTonos[] = {
    {0x03B1, 0x03AC}, {0x03B5, 0x03AD}, {0x03B7, 0x03AE}, {0x03B9, 0x03AF}, {0x03BF, 0x03CC},
    {0x03C5, 0x03CD}, {0x03C9, 0x03CE}};
// Only iota and upsilon have a row, so any other vowel after 0x0385 stays plain.
constexpr Composition kDialytikaTonos[] = {{0x03B9, 0x0390}, {0x03C5, 0x03B0}};
// clang-format on

struct DeadKey {
  char16_t deadKey;
  // Points at one of the constexpr tables above, which live as long as the program, so nothing
  // here owns or frees it.
  const Composition* compositions;
  int count;
};

// Taking the table as a reference to an array lets the compiler deduce N, so the count follows the
// table when rows are added or removed. A plain pointer parameter would lose the length.
template <int N>
constexpr DeadKey Dead(char16_t deadKey, const Composition (&compositions)[N]) {
  return DeadKey{deadKey, compositions, N};
}

// The 21 dead keys; several spacing forms of one accent share its compositions.
constexpr DeadKey kDeadKeys[] = {
    Dead(0x002F, kSolidus),     Dead(0x005E, kCircumflex), Dead(0x02C6, kCircumflex),
    Dead(0x0060, kGrave),       Dead(0x007E, kTilde),      Dead(0x02DC, kTilde),
    Dead(0x00A8, kDiaeresis),   Dead(0x00AF, kMacron),     Dead(0x02C9, kMacron),
    Dead(0x00B4, kAcute),       Dead(0x02B9, kAcute),      Dead(0x00B8, kCedilla),
    Dead(0x02C7, kCaron),       Dead(0x02D8, kBreve),      Dead(0x02D9, kDotAbove),
    Dead(0x02DA, kRingAbove),   Dead(0x02DB, kOgonek),     Dead(0x0328, kOgonek),
    Dead(0x02DD, kDoubleAcute), Dead(0x0384, kTonos),      Dead(0x0385, kDialytikaTonos),
};
// Adding or removing a dead key stops the build until this number is changed as well.
static_assert(sizeof kDeadKeys / sizeof kDeadKeys[0] == 21);

// Linear search over the table; the result points into static data, and null means that ch is no
// dead key.
const DeadKey* FindDeadKey(char16_t ch) {
  for (const DeadKey& dead : kDeadKeys) {
    if (dead.deadKey == ch)
      return &dead;
  }
  return nullptr;
}

// Looks up the dead key first, then the base among its rows. For example, 0x005E with e runs
// through the circumflex rows and returns 0x00EA.
char16_t Compose(char16_t deadKey, char16_t base) {
  const DeadKey* dead = FindDeadKey(deadKey);
  // This test has to come before the one for a space: an ordinary character followed by a space
  // must give the space, not itself, or IsDeadKey would report every character as a dead key.
  if (dead == nullptr)
    return base;
  // No table has a row for the space, so without this case the accent could not be typed on its
  // own.
  if (base == u' ')
    return deadKey;
  for (int i = 0; i < dead->count; ++i) {
    if (dead->compositions[i].base == base)
      return dead->compositions[i].result;
  }
  // No row matches: the base goes out unchanged and the accent is dropped, so 0x0060 followed by b
  // gives just b.
  return base;
}

}  // namespace

char16_t DecodeChar(uint32_t deadKey, uint32_t base) {
  // Higher bits are cut off before the lookup, so 0x1005E counts as 0x005E.
  char16_t dead = char16_t(deadKey & 0xFFFF);
  char16_t plain = char16_t(base & 0xFFFF);
  char16_t result = Compose(dead, plain);
  DebugPrint(u"%-15.15s: %04X (%04X) -> %04X", u"DecodeChar", unsigned(plain), unsigned(dead),
             unsigned(result));
  return result;
}

// Composes ch with a space and checks whether ch itself comes back. 0x00B4 returns 0x00B4 and is a
// dead key; x returns the space and is not. Each such test also passes through DecodeChar's debug
// print.
bool IsDeadKey(uint32_t ch) {
  char16_t unit = char16_t(ch & 0xFFFF);
  // The space is ruled out first because composing it with a space gives a space again, which
  // would look like a match.
  return unit != u' ' && DecodeChar(unit, u' ') == unit;
}
