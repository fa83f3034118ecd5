// The keysym tables of the XTest sink.
#include "host/vk_keysyms.h"

#include <X11/keysym.h>

#include "common/code_page_1252.h"

namespace {

// Turns Windows virtual-key codes and typed characters into X keysyms, and tells which codes are
// modifiers. The two lookups differ on purpose: a virtual key gives the key itself, so 0x41 is
// XK_a whatever Shift does, while a character gives the keysym that types exactly that character.
// Both give 0 when they have no keysym, which a caller must test before sending. The functions
// keep no state.
struct VkKeysym {
  uint8_t vk;
  unsigned long keysym;
};

constexpr VkKeysym kNamedKeys[] = {
    {0x08, XK_BackSpace},   {0x09, XK_Tab},          {0x0C, XK_Clear},
    {0x0D, XK_Return},      {0x10, XK_Shift_L},      {0x11, XK_Control_L},
    {0x12, XK_Alt_L},       {0x13, XK_Pause},        {0x14, XK_Caps_Lock},
    {0x1B, XK_Escape},      {0x20, XK_space},        {0x21, XK_Prior},
    {0x22, XK_Next},        {0x23, XK_End},          {0x24, XK_Home},
    {0x25, XK_Left},        {0x26, XK_Up},           {0x27, XK_Right},
    {0x28, XK_Down},        {0x29, XK_Select},       {0x2A, XK_Print},
    {0x2B, XK_Execute},     {0x2C, XK_Print},        {0x2D, XK_Insert},
    {0x2E, XK_Delete},      {0x2F, XK_Help},         {0x5B, XK_Super_L},
    {0x5C, XK_Super_R},     {0x5D, XK_Menu},         {0x6A, XK_KP_Multiply},
    {0x6B, XK_KP_Add},      {0x6C, XK_KP_Separator}, {0x6D, XK_KP_Subtract},
    {0x6E, XK_KP_Decimal},  {0x6F, XK_KP_Divide},    {0x90, XK_Num_Lock},
    {0x91, XK_Scroll_Lock}, {0xA0, XK_Shift_L},      {0xA1, XK_Shift_R},
    {0xA2, XK_Control_L},   {0xA3, XK_Control_R},    {0xA4, XK_Alt_L},
    {0xA5, XK_Alt_R},       {0xBA, XK_semicolon},    {0xBB, XK_equal},
    {0xBC, XK_comma},       {0xBD, XK_minus},        {0xBE, XK_period},
    {0xBF, XK_slash},       {0xC0, XK_grave},        {0xDB, XK_bracketleft},
    {0xDC, XK_backslash},   {0xDD, XK_bracketright}, {0xDE, XK_apostrophe},
    {0xE2, XK_less},
};

}  // namespace

unsigned long KeysymForVirtualKey(uint8_t vk) {
  if (vk >= 0x30 && vk <= 0x39)
    return XK_0 + (vk - 0x30);
  if (vk >= 0x41 && vk <= 0x5A)
    return XK_a + (vk - 0x41);
  if (vk >= 0x60 && vk <= 0x69)
    return XK_KP_0 + (vk - 0x60);
  // Keysyms of one run are consecutive, so the offset carries over: 0x87 is 23 past 0x70 and gives
  // XK_F24.
  if (vk >= 0x70 && vk <= 0x87)
    return XK_F1 + (vk - 0x70);
  // Codes outside the runs above are searched in order. Several codes may share a keysym: the
  // generic Shift 0x10 and the left Shift 0xA0 both give XK_Shift_L.
  for (const VkKeysym& k : kNamedKeys) {
    if (k.vk == vk)
      return k.keysym;
  }
  return 0;
}

unsigned long KeysymForCharacter(char32_t ch) {
  switch (ch) {
    case 0x08:
      return XK_BackSpace;
    case 0x09:
      return XK_Tab;
    case 0x0A:
    case 0x0D:
      return XK_Return;
    case 0x1B:
      return XK_Escape;
    case 0x7F:
      return XK_Delete;
    default:
      break;
  }
  // The input method's 8-bit mode sends the code page's bytes; at 0x80-0x9F they are the
  // typographic characters Latin-1 leaves to control codes.
  if (ch >= 0x80 && ch < 0xA0)
    ch = CharFrom1252(static_cast<unsigned char>(ch));
  // Tested after the code page conversion, so a byte which that leaves in 0x80-0x9F gives 0 here.
  if (ch < 0x20 || (ch >= 0x80 && ch < 0xA0) || ch > 0x10FFFF)
    return 0;
  if (ch < 0x100)
    return ch;  // Latin-1 keysyms equal their code points
  // X reserves this range for Unicode: byte 0x80 became U+20AC above and leaves as 0x010020AC.
  return 0x01000000 | ch;
}

// Caps Lock (0x14) does not count as a modifier here.
bool IsModifierKey(uint8_t vk) {
  switch (vk) {
    case 0x10:
    case 0x11:
    case 0x12:
    case 0x5B:
    case 0x5C:
    case 0xA0:
    case 0xA1:
    case 0xA2:
    case 0xA3:
    case 0xA4:
    case 0xA5:
      return true;
    default:
      return false;
  }
}

bool IsShiftKey(uint8_t vk) {
  return vk == 0x10 || vk == 0xA0 || vk == 0xA1;
}
