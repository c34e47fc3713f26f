// The keys of a Windows console's key events, as the real console would
// send them; Wine's console cannot be scripted from a test, so the events
// are made here.
#include <gtest/gtest.h>

#include "console_keys_windows.h"

namespace lamps {
namespace {

KEY_EVENT_RECORD keyDown(WORD virtualKey, char character) {
  KEY_EVENT_RECORD event{};
  event.bKeyDown = TRUE;
  event.wRepeatCount = 1;
  event.wVirtualKeyCode = virtualKey;
  event.uChar.AsciiChar = character;
  return event;
}

TEST(ConsoleKeysTest, KeysWithACharacterDeliverItsByte) {
  const std::pair<WORD, char> cases[] = {
      {'0', '0'},
      {'Q', 'Q'},
      {VK_RETURN, 13},
      {VK_ESCAPE, 27},
      {VK_BACK, 8},
      {VK_TAB, 9},
      {'C', 3} /* Ctrl+C with processed input off */,
      {'Z', 26},
      {VK_OEM_3, static_cast<char>(0x84)} /* a byte of the input code page */};
  for (auto [virtualKey, character] : cases) {
    std::optional<Key> key = keyOfEvent(keyDown(virtualKey, character));
    ASSERT_TRUE(key.has_value()) << virtualKey;
    EXPECT_EQ(key->byte, character);
    EXPECT_TRUE(key->producesCharacter);
  }
}

TEST(ConsoleKeysTest, KeysWithoutACharacterAreOneSilentKey) {
  for (WORD virtualKey : {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_F1, VK_F2, VK_F12, VK_INSERT,
                          VK_DELETE, VK_HOME, VK_END, VK_PRIOR, VK_NEXT}) {
    std::optional<Key> key = keyOfEvent(keyDown(virtualKey, 0));
    ASSERT_TRUE(key.has_value()) << virtualKey;
    EXPECT_FALSE(key->producesCharacter) << virtualKey;
  }
}

TEST(ConsoleKeysTest, ModifiersAloneAndKeyUpsDeliverNothing) {
  for (WORD virtualKey : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LWIN, VK_CAPITAL, VK_NUMLOCK})
    EXPECT_FALSE(keyOfEvent(keyDown(virtualKey, 0)).has_value()) << virtualKey;
  KEY_EVENT_RECORD release = keyDown('1', '1');
  release.bKeyDown = FALSE;
  EXPECT_FALSE(keyOfEvent(release).has_value());
}

}  // namespace
}  // namespace lamps
