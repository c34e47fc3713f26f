// The keys of a Windows console's key events, as the real console would
// send them; Wine's console cannot be scripted from a test, so the events
// are made here.
#include <gtest/gtest.h>

#include <string>

#include "console_keys_windows.h"

namespace lamps {
namespace {

KEY_EVENT_RECORD keyDown(WORD virtualKey, wchar_t character) {
  KEY_EVENT_RECORD event{};
  event.bKeyDown = TRUE;
  event.wRepeatCount = 1;
  event.wVirtualKeyCode = virtualKey;
  event.uChar.UnicodeChar = character;
  return event;
}

/// The bytes of a key with a character.
std::string bytesOf(const Key& key) {
  std::string bytes(1, key.byte);
  return bytes.append(key.moreBytes.data(), key.moreCount);
}

TEST(ConsoleKeysTest, KeysWithACharacterDeliverItsByte) {
  const std::pair<WORD, wchar_t> cases[] = {{'0', L'0'},
                                            {'Q', L'Q'},
                                            {VK_RETURN, 13},
                                            {VK_ESCAPE, 27},
                                            {VK_BACK, 8},
                                            {VK_TAB, 9},
                                            {'C', 3} /* Ctrl+C with processed input off */,
                                            {'Z', 26}};
  for (UINT codePage : {437u, 1252u, 65001u}) {
    ConsoleKeys keys(codePage);
    for (auto [virtualKey, character] : cases) {
      std::optional<Key> key = keys.keyOfEvent(keyDown(virtualKey, character));
      ASSERT_TRUE(key.has_value()) << virtualKey;
      EXPECT_EQ(bytesOf(*key), std::string(1, static_cast<char>(character))) << codePage;
      EXPECT_TRUE(key->producesCharacter);
    }
  }
}

TEST(ConsoleKeysTest, ACharacterIsOneKeyInTheBytesOfTheCodePage) {
  struct Case {
    UINT codePage;
    wchar_t character;
    std::string bytes;
  };
  const Case cases[] = {
      {1252, L'\u00E4', "\xE4"},
      {437, L'\u00E4', "\x84"},
      {65001, L'\u00E4', "\xC3\xA4"},
      {1252, L'\u20AC', "\x80"},
      {65001, L'\u20AC', "\xE2\x82\xAC"},
      // Shift-JIS: two bytes, the second of them '\\'.
      {932, L'\u30BD', "\x83\\"},
      // A character the code page lacks is its default character, never a
      // look-alike: a full-width Q must not act as q.
      {437, L'\u20AC', "?"},
      {1252, L'\uFF31', "?"},
      {932, L'\uFF31', "\x82\x70"},
  };
  for (const Case& c : cases) {
    ConsoleKeys keys(c.codePage);
    std::optional<Key> key = keys.keyOfEvent(keyDown(0, c.character));
    ASSERT_TRUE(key.has_value());
    EXPECT_TRUE(key->producesCharacter);
    EXPECT_EQ(bytesOf(*key), c.bytes) << c.codePage << " " << static_cast<int>(c.character);
  }
}

TEST(ConsoleKeysTest, ACharacterBeyondTheFirstPlaneComesInTwoEventsAndIsOneKey) {
  ConsoleKeys keys(65001);
  EXPECT_FALSE(keys.keyOfEvent(keyDown(0, 0xD83D)).has_value());
  std::optional<Key> key = keys.keyOfEvent(keyDown(0, 0xDE00));
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(bytesOf(*key), "\xF0\x9F\x98\x80");
  // The half taken is not kept for a later key.
  key = keys.keyOfEvent(keyDown('1', L'1'));
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(bytesOf(*key), "1");
}

TEST(ConsoleKeysTest, KeysWithoutACharacterAreOneSilentKey) {
  ConsoleKeys keys(437);
  for (WORD virtualKey : {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_F1, VK_F2, VK_F12, VK_INSERT,
                          VK_DELETE, VK_HOME, VK_END, VK_PRIOR, VK_NEXT}) {
    std::optional<Key> key = keys.keyOfEvent(keyDown(virtualKey, 0));
    ASSERT_TRUE(key.has_value()) << virtualKey;
    EXPECT_FALSE(key->producesCharacter) << virtualKey;
  }
}

TEST(ConsoleKeysTest, AltWithAKeyIsOneSilentKeyAndAltGrTypesItsCharacter) {
  // As at a terminal, Alt with a key is a key without a character, whatever
  // the code page; Ctrl with Alt is AltGr, whose characters are keys.
  auto withState = [](KEY_EVENT_RECORD event, DWORD state) {
    event.dwControlKeyState = state;
    return event;
  };
  const KEY_EVENT_RECORD withAlt[] = {
      withState(keyDown('0', L'0'), LEFT_ALT_PRESSED),
      withState(keyDown('S', L's'), LEFT_ALT_PRESSED),
      withState(keyDown('Q', L'Q'), LEFT_ALT_PRESSED | SHIFT_PRESSED),
      withState(keyDown('Q', L'q'), RIGHT_ALT_PRESSED),
      withState(keyDown(0, L'\u00E4'), LEFT_ALT_PRESSED),
      withState(keyDown(VK_UP, 0), LEFT_ALT_PRESSED),
  };
  const KEY_EVENT_RECORD withAltGr[] = {
      withState(keyDown('Q', L'@'), RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED),
      withState(keyDown('E', L'\u20AC'), RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED),
      withState(keyDown('0', L'}'), LEFT_ALT_PRESSED | RIGHT_CTRL_PRESSED),
  };
  for (UINT codePage : {437u, 850u, 1252u, 932u, 65001u}) {
    ConsoleKeys keys(codePage);
    for (const KEY_EVENT_RECORD& event : withAlt) {
      std::optional<Key> key = keys.keyOfEvent(event);
      ASSERT_TRUE(key.has_value()) << codePage << " " << event.wVirtualKeyCode;
      EXPECT_FALSE(key->producesCharacter) << codePage << " " << event.wVirtualKeyCode;
    }
    for (const KEY_EVENT_RECORD& event : withAltGr) {
      std::optional<Key> key = keys.keyOfEvent(event);
      ASSERT_TRUE(key.has_value()) << codePage << " " << event.wVirtualKeyCode;
      EXPECT_TRUE(key->producesCharacter) << codePage << " " << event.wVirtualKeyCode;
    }
    // A character beyond U+FFFF with Alt is still one key.
    EXPECT_FALSE(keys.keyOfEvent(withState(keyDown(0, 0xD83D), LEFT_ALT_PRESSED)).has_value());
    std::optional<Key> key = keys.keyOfEvent(withState(keyDown(0, 0xDE00), LEFT_ALT_PRESSED));
    ASSERT_TRUE(key.has_value());
    EXPECT_FALSE(key->producesCharacter);
    EXPECT_EQ(bytesOf(*keys.keyOfEvent(keyDown('1', L'1'))), "1");
  }
}

TEST(ConsoleKeysTest, ModifiersAloneAndKeyUpsDeliverNothing) {
  ConsoleKeys keys(437);
  for (WORD virtualKey : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LWIN, VK_CAPITAL, VK_NUMLOCK})
    EXPECT_FALSE(keys.keyOfEvent(keyDown(virtualKey, 0)).has_value()) << virtualKey;
  KEY_EVENT_RECORD release = keyDown('1', L'1');
  release.bKeyDown = FALSE;
  EXPECT_FALSE(keys.keyOfEvent(release).has_value());
}

}  // namespace
}  // namespace lamps
