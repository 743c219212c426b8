#pragma once

// The Unicode characters that show the code page 437 codes, for every host that draws cells.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// The character that shows code `code`: the control codes 0..31 show as blanks, 32..126 as
// themselves, 127 as a house and 128..255 as the glyphs of code page 437.
constexpr char32_t cp437_to_unicode(std::uint8_t code) {
  // The upper half of code page 437, 128..255.
  constexpr std::array<char16_t, 128> UPPER = {
      u'Ç', u'ü', u'é', u'â', u'ä', u'à', u'å', u'ç', u'ê', u'ë', u'è', u'ï', u'î', u'ì', u'Ä',
      u'Å', u'É', u'æ', u'Æ', u'ô', u'ö', u'ò', u'û', u'ù', u'ÿ', u'Ö', u'Ü', u'¢', u'£', u'¥',
      u'₧', u'ƒ', u'á', u'í', u'ó', u'ú', u'ñ', u'Ñ', u'ª', u'º', u'¿', u'⌐', u'¬', u'½', u'¼',
      u'¡', u'«', u'»', u'░', u'▒', u'▓', u'│', u'┤', u'╡', u'╢', u'╖', u'╕', u'╣', u'║', u'╗',
      u'╝', u'╜', u'╛', u'┐', u'└', u'┴', u'┬', u'├', u'─', u'┼', u'╞', u'╟', u'╚', u'╔', u'╩',
      u'╦', u'╠', u'═', u'╬', u'╧', u'╨', u'╤', u'╥', u'╙', u'╘', u'╒', u'╓', u'╫', u'╪', u'┘',
      u'┌', u'█', u'▄', u'▌', u'▐', u'▀', u'α', u'ß', u'Γ', u'π', u'Σ', u'σ', u'µ', u'τ', u'Φ',
      u'Θ', u'Ω', u'δ', u'∞', u'φ', u'ε', u'∩', u'≡', u'±', u'≥', u'≤', u'⌠', u'⌡', u'÷', u'≈',
      u'°', u'∙', u'·', u'√', u'ⁿ', u'²', u'■', u' ',
  };
  if (code >= 128) return UPPER[code - 128];
  if (code == 127) return U'⌂';
  if (code < 32) return U' ';
  return code;
}

// Whether `code` is a glyph that only draws, and says nothing to a reader: the shades, the frame
// and line glyphs and the blocks (176..223), and the small square (254).
constexpr bool cp437_only_draws(std::uint8_t code) {
  return (code >= 176 && code <= 223) || code == 254;
}

// The code page 437 code that shows `character`, or -1 when none does.
constexpr int unicode_to_cp437(char32_t character) {
  if (character >= 32 && character < 127) return static_cast<int>(character);
  for (int code = 127; code < 256; ++code) {
    if (cp437_to_unicode(static_cast<std::uint8_t>(code)) == character) return code;
  }
  return -1;
}

// `character` in UTF-8.
inline std::string utf8_of(char32_t character) {
  std::string out;
  if (character < 0x80) {
    out += static_cast<char>(character);
  } else if (character < 0x800) {
    out += static_cast<char>(0xC0 | (character >> 6));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    out += static_cast<char>(0xE0 | (character >> 12));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (character >> 18));
    out += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  }
  return out;
}

// The code page 437 text `text` in UTF-8, each code shown as cp437_to_unicode shows it.
inline std::string utf8_of_cp437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char code : text) out += utf8_of(cp437_to_unicode(static_cast<std::uint8_t>(code)));
  return out;
}

}  // namespace qv
