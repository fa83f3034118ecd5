#pragma once
// Delivery into the focused X11 window through the XTest extension.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/delivery_sink.h"

struct _XDisplay;

class XTestSink final : public DeliverySink {
 public:
  // Connects to the display; nullptr with *error when there is none or it lacks XTest.
  static std::unique_ptr<XTestSink> Open(std::string* error);
  ~XTestSink() override;

  void VirtualKey(BYTE vk, bool down) override;
  void Character(UINT vk, UINT keyFlags, char16_t ch) override;
  void Text(const std::u16string& text) override;
  bool SecureAttention() override;

 private:
  XTestSink(_XDisplay* display, int xtest);
  struct Placement {
    unsigned keycode = 0;
    bool shifted = false;
  };
  void LoadKeymap();
  // Takes in the keyboard's state and keymap changes the server has sent, without waiting
  // for more: typing never asks the server for them.
  void TakeServerChanges();
  void TakeEvent(const union _XEvent& event);
  // True when a keymap change from keys first..first+count-1 is none of our own remapping.
  bool ForeignMappingChange(unsigned first, unsigned count) const;
  // Waits for the server to answer our own Lock changes, so the state they leave is known
  // before the next key; called once the key is on its way.
  void SettleOwnLockChanges();
  // A key giving `keysym` in keyboard group `group` (0 the first).
  Placement Find(unsigned long keysym, int group) const;
  Placement Place(unsigned long keysym, int group);  // through the keymap, else a spare keycode
  void Tap(const Placement& p);
  void TypeCharacter(char32_t ch);
  void Fake(unsigned keycode, bool down);
  void SettleMapping();
  // Presses the modifiers the input method latched, just before a key they apply to.
  void PressPendingModifiers();
  // The display's locked Lock and keyboard group, as the user's own keyboard left them
  // (asked once; the server's notifications keep them after that).
  void ReadServerState();
  void SetServerLock(bool on);

  _XDisplay* display_;
  int xtest_;  // the XTest extension's major opcode
  int minKeycode_ = 8;
  int maxKeycode_ = 255;
  int symsPerKeycode_ = 0;
  std::vector<unsigned long> keymap_;
  std::vector<unsigned> spares_;  // keycodes with no keysym, free for remapping
  size_t nextSpare_ = 0;
  std::map<unsigned, unsigned long> remapped_;  // spare keycode -> keysym put on it
  std::map<BYTE, unsigned> pressed_;            // virtual key -> keycode held down
  // Modifiers the input method holds down that are not on the server yet, in press order:
  // a held modifier would turn the next stylus tap on the panel into a window-manager
  // gesture (Alt+click moves windows), so it goes down only with the key it modifies.
  std::vector<std::pair<BYTE, unsigned>> pendingModifiers_;
  char16_t pendingHighSurrogate_ = 0;
  bool lockOn_ = false;
  int group_ = 0;
  bool mappingChanged_ = false;
  bool keymapStale_ = false;     // another client changed the keymap since it was read
  bool ownLockChanged_ = false;  // we turned Lock off and on again around a key
  int xkbEventBase_ = 0;
  unsigned shiftKeycode_ = 0;
  static constexpr unsigned kMappingSettleUs = 3000;
};
