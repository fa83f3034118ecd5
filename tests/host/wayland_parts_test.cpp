// The Wayland backend's parts that need no compositor: the generated keymap and the choice
// between the X11 and the Wayland backend.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <string>

#include "host/backend_choice.h"
#include "host/wayland/keymap_builder.h"

namespace {

// The keysyms of the keymap's keycode, level by level, as a client compiles them.
class CompiledKeymap {
 public:
  // Parses the text as a client would on receiving it. A text that does not compile leaves keymap_
  // null instead of throwing, so each test asserts Valid() before it calls Sym() or
  // SetsModifier(), which hand the pointer straight to xkbcommon.
  explicit CompiledKeymap(const std::string& text) {
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    keymap_ = xkb_keymap_new_from_string(context_, text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                         XKB_KEYMAP_COMPILE_NO_FLAGS);
  }
  ~CompiledKeymap() {
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
  }
  bool Valid() const { return keymap_ != nullptr; }
  // Looks only at the first layout (index 0) and takes level 0 as the plain key, level 1 as the
  // shifted one. A keycode or level without a keysym gives a count of 0 and so XKB_KEY_NoSymbol.
  // The syms array belongs to the keymap and is not freed here.
  xkb_keysym_t Sym(uint32_t keycode, uint32_t level) const {
    const xkb_keysym_t* syms = nullptr;
    int n = xkb_keymap_key_get_syms_by_level(keymap_, keycode, 0, level, &syms);
    return n > 0 ? syms[0] : XKB_KEY_NoSymbol;
  }
  // Whether pressing the keycode sets the named modifier.
  bool SetsModifier(uint32_t keycode, const char* name) const {
    // A fresh state for each call, so a modifier pressed in one check cannot leak into the next.
    xkb_state* state = xkb_state_new(keymap_);
    xkb_state_update_key(state, keycode, XKB_KEY_DOWN);
    // The call returns 1 for active, 0 for inactive and -1 for a name the keymap does not know;
    // the comparison turns the last two into false.
    bool active = xkb_state_mod_name_is_active(state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    xkb_state_unref(state);
    return active;
  }

 private:
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
};

TEST(KeymapBuilderTest, BaseKeysSitOnTheirEvdevKeycodesWithTheirLevelsAndModifiers) {
  KeymapBuilder builder;
  CompiledKeymap keymap(builder.Text());
  ASSERT_TRUE(keymap.Valid());
  KeyPlacement a = builder.Find(XKB_KEY_a), upperA = builder.Find(XKB_KEY_A);
  // Both cases share one key: evdev's KEY_A is 30, and XKB keycodes lie 8 higher, which gives 38.
  // Only the shifted flag tells "a" from "A".
  EXPECT_EQ(a.keycode, 38u);  // KEY_A + 8
  EXPECT_FALSE(a.shifted);
  EXPECT_EQ(upperA.keycode, 38u);
  EXPECT_TRUE(upperA.shifted);
  EXPECT_EQ(keymap.Sym(38, 0), XKB_KEY_a);
  EXPECT_EQ(keymap.Sym(38, 1), XKB_KEY_A);
  EXPECT_EQ(builder.Find(XKB_KEY_exclam).keycode, 10u);
  EXPECT_TRUE(builder.Find(XKB_KEY_exclam).shifted);
  EXPECT_EQ(builder.Find(XKB_KEY_Return).keycode, 36u);
  const struct {
    uint32_t keysym;
    const char* modifier;
  } modifiers[] = {{XKB_KEY_Shift_L, XKB_MOD_NAME_SHIFT}, {XKB_KEY_Control_L, XKB_MOD_NAME_CTRL},
                   {XKB_KEY_Alt_L, XKB_MOD_NAME_ALT},     {XKB_KEY_Super_L, XKB_MOD_NAME_LOGO},
                   {XKB_KEY_Shift_R, XKB_MOD_NAME_SHIFT}, {XKB_KEY_Control_R, XKB_MOD_NAME_CTRL}};
  for (const auto& m : modifiers) {
    EXPECT_TRUE(keymap.SetsModifier(builder.Find(m.keysym).keycode, m.modifier)) << m.modifier;
  }
}

TEST(KeymapBuilderTest, MissingKeysymsGoOnSpareKeycodesThatTheNextKeymapCarries) {
  KeymapBuilder builder;
  // Building the text clears the changed mark, so Changed() then reports only keysyms placed since
  // the last keymap.
  builder.Text();
  EXPECT_FALSE(builder.Changed());
  // Find() only looks up and answers keycode 0 for a keysym without a key; Place() is what assigns
  // one.
  EXPECT_EQ(builder.Find(XKB_KEY_eacute).keycode, 0u);
  KeyPlacement e = builder.Place(XKB_KEY_eacute);
  // Unicode keysyms are 0x01000000 plus the code point, so the Euro sign U+20AC becomes
  // 0x010020AC.
  KeyPlacement euro = builder.Place(0x01000000 | 0x20AC);
  EXPECT_TRUE(builder.Changed());
  EXPECT_NE(e.keycode, 0u);
  EXPECT_NE(euro.keycode, e.keycode);
  EXPECT_FALSE(e.shifted);
  EXPECT_LE(euro.keycode, 255u);  // X clients through XWayland see no higher keycode
  EXPECT_EQ(builder.Place(XKB_KEY_eacute).keycode, e.keycode);  // placed once only
  CompiledKeymap keymap(builder.Text());
  ASSERT_TRUE(keymap.Valid());
  EXPECT_EQ(keymap.Sym(e.keycode, 0), XKB_KEY_eacute);
  EXPECT_EQ(keymap.Sym(euro.keycode, 0), xkb_keysym_t(0x01000000 | 0x20AC));
  // A keysym already there changes nothing.
  builder.Place(XKB_KEY_q);
  EXPECT_FALSE(builder.Changed());
}

// Placing 401 different keysyms must wrap around, since keycodes 9 to 255 give only 247 places
// even before the base keys take theirs. The last character is 0x4E01 + 399 = 0x4F90, and it must
// still be found on the keycode returned for it.
TEST(KeymapBuilderTest, SparesAreReusedInTurnOnceAllAreTaken) {
  KeymapBuilder builder;
  uint32_t first = builder.Place(0x01000000 | 0x4E00).keycode;
  uint32_t last = 0;
  for (char32_t ch = 0x4E01; ch < 0x4E01 + 400; ++ch)
    last = builder.Place(0x01000000 | ch).keycode;
  EXPECT_GE(last, 9u);
  EXPECT_LE(last, 255u);
  CompiledKeymap keymap(builder.Text());
  ASSERT_TRUE(keymap.Valid());
  EXPECT_EQ(keymap.Sym(last, 0), xkb_keysym_t(0x01000000 | (0x4E01 + 399)));
  // The first spare was taken over along the way; the base keys stayed.
  EXPECT_NE(keymap.Sym(first, 0), xkb_keysym_t(0x01000000 | 0x4E00));
  // Reuse must stay within the spares: overwriting a base key would break ordinary typing.
  EXPECT_EQ(keymap.Sym(38, 0), XKB_KEY_a);
}

// The environment of one case, restored afterwards.
class BackendChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Save("WAYLAND_DISPLAY", &wayland_);
    Save("DISPLAY", &display_);
    Save("WAYLAND_SOCKET", &socket_);
  }
  void TearDown() override {
    Restore("WAYLAND_DISPLAY", wayland_);
    Restore("DISPLAY", display_);
    Restore("WAYLAND_SOCKET", socket_);
  }
  static void Save(const char* name, std::string* value) {
    // The value is copied into a string because a later setenv or unsetenv may invalidate getenv's
    // pointer. The "\x01" mark keeps an unset variable apart from one set to an empty string.
    const char* v = std::getenv(name);
    *value = v != nullptr ? v : "\x01";
  }
  static void Restore(const char* name, const std::string& value) {
    if (value == "\x01")
      unsetenv(name);
    else
      setenv(name, value.c_str(), 1);
  }
  std::string wayland_, display_, socket_;
};

TEST_F(BackendChoiceTest, X11WithoutAWaylandDisplayOrWhenAsked) {
  unsetenv("WAYLAND_DISPLAY");
  setenv("DISPLAY", ":99", 1);
  // Starts on the opposite backend, so the check passes only if ChooseBackend really writes its
  // result.
  Backend backend = Backend::kWayland;
  std::string error, note;
  EXPECT_TRUE(ChooseBackend("", &backend, &error, &note));
  EXPECT_EQ(backend, Backend::kX11);
  setenv("WAYLAND_DISPLAY", "tavorn-test-no-such-compositor", 1);
  backend = Backend::kWayland;
  EXPECT_TRUE(ChooseBackend("x11", &backend, &error, &note));
  EXPECT_EQ(backend, Backend::kX11);
  // Neither call is a fallback from a failed Wayland attempt, so there is nothing to note.
  EXPECT_TRUE(note.empty());
}

TEST_F(BackendChoiceTest, AnUnusableCompositorFallsBackToX11OnlyWhereThereIsOne) {
  setenv("WAYLAND_DISPLAY", "tavorn-test-no-such-compositor", 1);
  setenv("DISPLAY", ":99", 1);
  Backend backend = Backend::kWayland;
  std::string error, note;
  EXPECT_TRUE(ChooseBackend("", &backend, &error, &note));
  EXPECT_EQ(backend, Backend::kX11);
  EXPECT_NE(note.find("cannot connect to the Wayland compositor"), std::string::npos) << note;
  EXPECT_NE(note.find("using X11"), std::string::npos) << note;
  // Asked for Wayland, or no X server named: a clear error instead.
  EXPECT_FALSE(ChooseBackend("wayland", &backend, &error, &note));
  EXPECT_NE(error.find("siphost --backend x11 still works"), std::string::npos) << error;
  unsetenv("DISPLAY");
  // Emptied so that the message of the "wayland" call above cannot satisfy the next check.
  error.clear();
  EXPECT_FALSE(ChooseBackend("", &backend, &error, &note));
  EXPECT_NE(error.find("cannot connect to the Wayland compositor"), std::string::npos) << error;
}

// A compositor that starts its input method may hand over only a socket: Wayland is tried
// on it (here a socket whose compositor end is already closed).
TEST_F(BackendChoiceTest, AHandedOverSocketAloneMeansWayland) {
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("DISPLAY");
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  // With the peer closed, the descriptor is still valid but no reply can come, hence "does not
  // answer" below rather than "cannot connect".
  close(pair[1]);
  // The variable carries the descriptor's number as decimal text.
  setenv("WAYLAND_SOCKET", std::to_string(pair[0]).c_str(), 1);
  Backend backend = Backend::kX11;
  std::string error, note;
  EXPECT_FALSE(ChooseBackend("", &backend, &error, &note));
  EXPECT_NE(error.find("the Wayland compositor does not answer"), std::string::npos) << error;
  EXPECT_EQ(std::getenv("WAYLAND_SOCKET"), nullptr);  // taken, as it serves once
}

}  // namespace
