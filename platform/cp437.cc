#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>
#include <vector>

namespace greetpad {
namespace {

// One entry a byte, in byte order.
constexpr std::string_view kGlyphTexts[256] = {
    " ",  //   0
    "\u263A",  //   1
    "\u263B",  //   2
    "\u2665",  //   3
    "\u2666",  //   4
    "\u2663",  //   5
    "\u2660",  //   6
    "\u2022",  //   7
    "\u25D8",  //   8
    "\u25CB",  //   9
    "\u25D9",  //  10
    "\u2642",  //  11
    "\u2640",  //  12
    "\u266A",  //  13
    "\u266B",  //  14
    "\u263C",  //  15
    "\u25BA",  //  16
    "\u25C4",  //  17
    "\u2195",  //  18
    "\u203C",  //  19
    "\u00B6",  //  20
    "\u00A7",  //  21
    "\u25AC",  //  22
    "\u21A8",  //  23
    "\u2191",  //  24
    "\u2193",  //  25
    "\u2192",  //  26
    "\u2190",  //  27
    "\u221F",  //  28
    "\u2194",  //  29
    "\u25B2",  //  30
    "\u25BC",  //  31
    " ",  //  32
    "!",  //  33
    "\"",  //  34
    "#",  //  35
    "$",  //  36
    "%",  //  37
    "&",  //  38
    "'",  //  39
    "(",  //  40
    ")",  //  41
    "*",  //  42
    "+",  //  43
    ",",  //  44
    "-",  //  45
    ".",  //  46
    "/",  //  47
    "0",  //  48
    "1",  //  49
    "2",  //  50
    "3",  //  51
    "4",  //  52
    "5",  //  53
    "6",  //  54
    "7",  //  55
    "8",  //  56
    "9",  //  57
    ":",  //  58
    ";",  //  59
    "<",  //  60
    "=",  //  61
    ">",  //  62
    "?",  //  63
    "@",  //  64
    "A",  //  65
    "B",  //  66
    "C",  //  67
    "D",  //  68
    "E",  //  69
    "F",  //  70
    "G",  //  71
    "H",  //  72
    "I",  //  73
    "J",  //  74
    "K",  //  75
    "L",  //  76
    "M",  //  77
    "N",  //  78
    "O",  //  79
    "P",  //  80
    "Q",  //  81
    "R",  //  82
    "S",  //  83
    "T",  //  84
    "U",  //  85
    "V",  //  86
    "W",  //  87
    "X",  //  88
    "Y",  //  89
    "Z",  //  90
    "[",  //  91
    "\\",  //  92
    "]",  //  93
    "^",  //  94
    "_",  //  95
    "`",  //  96
    "a",  //  97
    "b",  //  98
    "c",  //  99
    "d",  // 100
    "e",  // 101
    "f",  // 102
    "g",  // 103
    "h",  // 104
    "i",  // 105
    "j",  // 106
    "k",  // 107
    "l",  // 108
    "m",  // 109
    "n",  // 110
    "o",  // 111
    "p",  // 112
    "q",  // 113
    "r",  // 114
    "s",  // 115
    "t",  // 116
    "u",  // 117
    "v",  // 118
    "w",  // 119
    "x",  // 120
    "y",  // 121
    "z",  // 122
    "{",  // 123
    "|",  // 124
    "}",  // 125
    "~",  // 126
    "\u2302",  // 127
    "\u00C7",  // 128
    "\u00FC",  // 129
    "\u00E9",  // 130
    "\u00E2",  // 131
    "\u00E4",  // 132
    "\u00E0",  // 133
    "\u00E5",  // 134
    "\u00E7",  // 135
    "\u00EA",  // 136
    "\u00EB",  // 137
    "\u00E8",  // 138
    "\u00EF",  // 139
    "\u00EE",  // 140
    "\u00EC",  // 141
    "\u00C4",  // 142
    "\u00C5",  // 143
    "\u00C9",  // 144
    "\u00E6",  // 145
    "\u00C6",  // 146
    "\u00F4",  // 147
    "\u00F6",  // 148
    "\u00F2",  // 149
    "\u00FB",  // 150
    "\u00F9",  // 151
    "\u00FF",  // 152
    "\u00D6",  // 153
    "\u00DC",  // 154
    "\u00A2",  // 155
    "\u00A3",  // 156
    "\u00A5",  // 157
    "\u20A7",  // 158
    "\u0192",  // 159
    "\u00E1",  // 160
    "\u00ED",  // 161
    "\u00F3",  // 162
    "\u00FA",  // 163
    "\u00F1",  // 164
    "\u00D1",  // 165
    "\u00AA",  // 166
    "\u00BA",  // 167
    "\u00BF",  // 168
    "\u2310",  // 169
    "\u00AC",  // 170
    "\u00BD",  // 171
    "\u00BC",  // 172
    "\u00A1",  // 173
    "\u00AB",  // 174
    "\u00BB",  // 175
    "\u2591",  // 176
    "\u2592",  // 177
    "\u2593",  // 178
    "\u2502",  // 179
    "\u2524",  // 180
    "\u2561",  // 181
    "\u2562",  // 182
    "\u2556",  // 183
    "\u2555",  // 184
    "\u2563",  // 185
    "\u2551",  // 186
    "\u2557",  // 187
    "\u255D",  // 188
    "\u255C",  // 189
    "\u255B",  // 190
    "\u2510",  // 191
    "\u2514",  // 192
    "\u2534",  // 193
    "\u252C",  // 194
    "\u251C",  // 195
    "\u2500",  // 196
    "\u253C",  // 197
    "\u255E",  // 198
    "\u255F",  // 199
    "\u255A",  // 200
    "\u2554",  // 201
    "\u2569",  // 202
    "\u2566",  // 203
    "\u2560",  // 204
    "\u2550",  // 205
    "\u256C",  // 206
    "\u2567",  // 207
    "\u2568",  // 208
    "\u2564",  // 209
    "\u2565",  // 210
    "\u2559",  // 211
    "\u2558",  // 212
    "\u2552",  // 213
    "\u2553",  // 214
    "\u256B",  // 215
    "\u256A",  // 216
    "\u2518",  // 217
    "\u250C",  // 218
    "\u2588",  // 219
    "\u2584",  // 220
    "\u258C",  // 221
    "\u2590",  // 222
    "\u2580",  // 223
    "\u03B1",  // 224
    "\u00DF",  // 225
    "\u0393",  // 226
    "\u03C0",  // 227
    "\u03A3",  // 228
    "\u03C3",  // 229
    "\u00B5",  // 230
    "\u03C4",  // 231
    "\u03A6",  // 232
    "\u0398",  // 233
    "\u03A9",  // 234
    "\u03B4",  // 235
    "\u221E",  // 236
    "\u03C6",  // 237
    "\u03B5",  // 238
    "\u2229",  // 239
    "\u2261",  // 240
    "\u00B1",  // 241
    "\u2265",  // 242
    "\u2264",  // 243
    "\u2320",  // 244
    "\u2321",  // 245
    "\u00F7",  // 246
    "\u2248",  // 247
    "\u00B0",  // 248
    "\u2219",  // 249
    "\u00B7",  // 250
    "\u221A",  // 251
    "\u207F",  // 252
    "\u00B2",  // 253
    "\u25A0",  // 254
    "\u00A0",  // 255
};

// The same glyphs packed in place: a table of pointers would be relocated,
// and its pages copied, at every start of a program.
struct PackedGlyph {
  char bytes[3];
  unsigned char length;
};

constexpr std::array<PackedGlyph, 256> PackGlyphs() {
  std::array<PackedGlyph, 256> packed{};
  for (std::size_t byte = 0; byte < packed.size(); ++byte) {
    const std::string_view text = kGlyphTexts[byte];
    for (std::size_t i = 0; i < text.size(); ++i) packed[byte].bytes[i] = text[i];
    packed[byte].length = static_cast<unsigned char>(text.size());
  }
  return packed;
}

constexpr std::array<PackedGlyph, 256> kGlyphs = PackGlyphs();
static_assert(std::all_of(std::begin(kGlyphTexts), std::end(kGlyphTexts),
                          [](std::string_view text) { return text.size() <= sizeof PackedGlyph::bytes; }));

}  // namespace

std::string_view Cp437Glyph(unsigned char byte) { return {kGlyphs[byte].bytes, kGlyphs[byte].length}; }

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string utf8;
  for (const char c : bytes) utf8 += Cp437Glyph(static_cast<unsigned char>(c));
  return utf8;
}

char Cp437Ascii(unsigned char byte) {
  static constexpr char kAscii[] =
      " ***************><|!PS-|^v><L-^v !\"#$%&'()*+,-./0123456789:;<=>?"
      "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~^"
      "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--//!<>###|++++++|+++++"
      "++++-++++++++=+++++++++++++#####asGpSsutFOOd8fen=+><||/~o..vn2# ";
  static_assert(sizeof kAscii == 257);
  return kAscii[byte];
}

std::size_t Utf8LengthAfterLead(unsigned char lead) {
  if (lead < 0x80) return 1;
  return lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
}

Utf8Character DecodeUtf8(std::string_view bytes) {
  if (bytes.empty()) return {};
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {lead, 1};
  const std::size_t length = Utf8LengthAfterLead(lead);
  if (length == 0 || bytes.size() < length) return {};
  char32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return {};
    code = code << 6 | (next & 0x3F);
  }
  constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
  return {code, length};
}

int Cp437ByteOf(char32_t code) {
  if (code < 0x80) return static_cast<int>(code);
  // The glyphs beyond ASCII by code point, for a binary search.
  static const std::vector<std::pair<char32_t, int>> by_code = [] {
    std::vector<std::pair<char32_t, int>> table;
    for (int byte = 1; byte < 256; ++byte) {
      if (byte < 0x20 || byte >= 0x7F) table.emplace_back(DecodeUtf8(Cp437Glyph(static_cast<unsigned char>(byte))).code, byte);
    }
    std::sort(table.begin(), table.end());
    return table;
  }();
  const auto found = std::lower_bound(by_code.begin(), by_code.end(), std::pair<char32_t, int>{code, 0});
  return found != by_code.end() && found->first == code ? found->second : -1;
}

}  // namespace greetpad
