#include "window/window_keys.h"

namespace qv {

namespace {

KeyName key_name_of(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
    return static_cast<PcKey>(static_cast<int>(PcKey::F1) + (scancode - SDL_SCANCODE_F1));
  }
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
    return static_cast<HostKey>(static_cast<int>(HostKey::Keypad1) +
                                (scancode - SDL_SCANCODE_KP_1));
  }
  switch (scancode) {
    case SDL_SCANCODE_ESCAPE:
      return HostKey::Escape;
    case SDL_SCANCODE_RETURN:
      return HostKey::Enter;
    case SDL_SCANCODE_BACKSPACE:
      return HostKey::Backspace;
    case SDL_SCANCODE_TAB:
      return HostKey::Tab;
    case SDL_SCANCODE_UP:
      return PcKey::Up;
    case SDL_SCANCODE_DOWN:
      return PcKey::Down;
    case SDL_SCANCODE_LEFT:
      return PcKey::Left;
    case SDL_SCANCODE_RIGHT:
      return PcKey::Right;
    case SDL_SCANCODE_HOME:
      return PcKey::Home;
    case SDL_SCANCODE_END:
      return PcKey::End;
    case SDL_SCANCODE_PAGEUP:
      return PcKey::PageUp;
    case SDL_SCANCODE_PAGEDOWN:
      return PcKey::PageDown;
    case SDL_SCANCODE_INSERT:
      return PcKey::Insert;
    case SDL_SCANCODE_DELETE:
      return PcKey::Delete;
    case SDL_SCANCODE_KP_0:
      return HostKey::Keypad0;
    case SDL_SCANCODE_KP_PERIOD:
      return HostKey::KeypadPeriod;
    case SDL_SCANCODE_KP_ENTER:
      return HostKey::KeypadEnter;
    case SDL_SCANCODE_KP_PLUS:
    case SDL_SCANCODE_KP_MINUS:
    case SDL_SCANCODE_KP_MULTIPLY:
    case SDL_SCANCODE_KP_DIVIDE:
      return HostKey::KeypadOther;
    default:
      return HostKey::Other;
  }
}

}  // namespace

KeyDown key_down_of(const SDL_KeyboardEvent& key) {
  KeyDown key_down;
  key_down.key = key_name_of(key.keysym.scancode);
  const SDL_Keycode symbol = key.keysym.sym;
  if (key_down.is(HostKey::Other) && symbol > 32 && symbol < 127) {
    key_down.key = HostKey::Character;
    key_down.character = static_cast<char32_t>(symbol);
  }
  const Uint16 modifiers = key.keysym.mod;
  key_down.modifiers.shift = (modifiers & KMOD_SHIFT) != 0;
  key_down.modifiers.ctrl = (modifiers & KMOD_CTRL) != 0;
  // The right Alt key types characters on many layouts (AltGr).
  key_down.modifiers.alt = (modifiers & KMOD_LALT) != 0;
  return key_down;
}

}  // namespace qv
