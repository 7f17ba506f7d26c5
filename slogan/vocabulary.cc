/*
 * Holds the word lists and affix rules and loads them into a Vocabulary. Each list is packed at
 * compile time into one run of letters plus lengths, and INITIALIZE points the table entries into
 * it, so no text is copied. Words are known by their place in a list, counted from 1; the affix
 * rows and the composer both use these numbers, so reordering a list changes which words they
 * mean.
 */
#include "slogan/vocabulary.h"

#include <array>
#include <initializer_list>
#include <iterator>
#include <string_view>

namespace greetpad {
namespace {

constexpr std::string_view kAdverbs[] = {
    "Completely", "Comprehensively", "Digitally", "Entirely", "Fully", "Graphically",
    "Highly", "Incrementally", "Interactively", "Jointly", "Modularly", "Mutually",
    "Openly", "Operationally", "Proactively", "Progressively", "Seamlessly", "Specially",
    "Substantially", "Totally", "Transparently", "Uniquely", "Virtually", "Visually"};

// Rows of kAdjectivePrefixes and the numbers 23, 24 and 39 in ChooseAdjective refer to places
// here. A word inserted in the middle shifts all that follow it.
constexpr std::string_view kAdjectives[] = {
    "Alternative", "Architected", "Automated", "Committed", "Complete", "Comprehensive",
    "Configured", "Customer", "Dedicated", "Digital", "Environmental", "Exclusive",
    "Extendable", "Fastest", "Functional", "Graphical", "Incremental", "Independent",
    "Integrated", "Intelligent", "Interactive", "Interoperable", "Joint", "Key",
    "Leading", "Leveraged", "Major", "Marketed", "Modular", "New",
    "Objective", "Open", "Operational", "Overall", "Personal", "Powered",
    "Proactive", "Progressive", "Rule", "Seamless", "Sophisticated", "State-of-the-Art",
    "Streamlined", "Total", "Transparent", "Uncompromising", "First", "Unique",
    "Value-added", "Visual"};

// 66 words, one for each row of ADNHYP, whose size is also the range ChooseAdjunct draws from. A
// 67th word would fit the table but not be drawn until ADNHYP grows too.
constexpr std::string_view kNounAdjuncts[] = {
    "Access", "Application", "Architecture", "Area", "Automation", "Business",
    "Communications", "Computing", "Configuration", "Connection", "Connectivity", "Control",
    "Core", "Data", "Decision", "Design", "Developer", "Device",
    "Engine", "Enterprise", "Environment", "Equipment", "Exchange", "Expert",
    "Function", "Generation", "Groupware", "Implementation", "Industry", "Information",
    "Integration", "Interface", "Level", "Management", "Market", "Marketing",
    "Media", "Method", "Multimedia", "Network", "Object", "Objective",
    "Operation", "Personal", "Platform", "Process", "Processing", "Processor",
    "Product", "Protocol", "Resource", "Sector", "Service", "Solution",
    "Strategy", "Supplier", "Support", "System", "Technology", "Tool",
    "Topology", "User", "Vendor", "Workgroup", "Standard", "Register"};

// No affix row refers to a noun, so the order here matters only for which draw gives which word.
constexpr std::string_view kNouns[] = {
    "Application", "Architecture", "Area", "Business", "Configuration", "Connection",
    "Connectivity", "Design", "Division", "Environment", "Equipment", "Exchange",
    "Facility", "Function", "Generation", "Implementation", "Interface", "Level",
    "Market", "Media", "Method", "Module", "Network", "Operation",
    "Platform", "Process", "Processor", "Product", "Protocol", "Provider",
    "Resource", "Sector", "Service", "Solution", "Standard", "Strategy",
    "Supplier", "System", "Technology", "Template", "Tool", "Topology", "Vendor"};

// Numbered 1 to 4 in kAdjunctSuffixes: row 14, "Data", holds 2 and 3, for "Data-compatible" and
// "Data-driven".
constexpr std::string_view kSuffixes[] = {"-based", "-compatible", "-driven", "-oriented"};
// Numbered 1 to 4 in kAdjectivePrefixes: row 22, "Interoperable", holds 1, for
// "Hyper-Interoperable".
constexpr std::string_view kPrefixes[] = {"Hyper-", "Multi-", "Turbo-", "Super-"};

// ComposeSlogan draws from 1 to 8, so the count must stay at eight. TakesAn looks for the final "
// a" of an opening, so no blank may follow it.
constexpr std::string_view kOpenings[] = {
    "Known for its", "Known worldwide for its", "Internationally known for its",
    "Rumored to have a", "The only company to have a", "Famous for its",
    "Famous for having a", "Known for having a"};

struct MatrixRow {
  std::uint8_t row;
  // At most four, the size of an AffixRow, since SetCells writes them one after another from cell
  // 1.
  std::initializer_list<std::uint8_t> cells;
};

// The affixes that suit each adjective.
const MatrixRow kAdjectivePrefixes[] = {
    {2, {2}}, {3, {4}}, {4, {4}}, {5, {4}}, {7, {2}}, {9, {2}}, {11, {2}}, {13, {2}},
    {15, {1, 2, 3}}, {17, {2, 4}}, {19, {1, 3}}, {20, {1, 4}}, {21, {1}}, {22, {1}},
    {30, {4}}, {31, {4}}, {33, {1, 2, 3, 4}}, {36, {3}}, {38, {1}}, {41, {4}}, {42, {4}},
    {43, {3}}};

// The affixes that suit each noun adjunct. "Business" carries a 5, a number
// the suffix table does not have; the composer writes no suffix for it.
const MatrixRow kAdjunctSuffixes[] = {
    {2, {2, 3, 4}}, {3, {2, 3, 4}}, {6, {5}}, {7, {4}}, {9, {4}}, {10, {2}}, {12, {4}},
    {14, {2, 3}}, {15, {1, 3, 4}}, {16, {4}}, {17, {1}}, {18, {1, 2, 3}}, {21, {4}},
    {22, {1, 2}}, {24, {1, 4}}, {25, {2, 3, 4}}, {26, {4}}, {27, {4}}, {29, {1, 3, 4}},
    {30, {1, 4}}, {32, {2}}, {33, {2}}, {34, {3, 4}}, {35, {3, 4}}, {36, {4}},
    {37, {1, 2, 4}}, {38, {1, 4}}, {40, {1, 4}}, {41, {1, 2, 4}}, {42, {4}}, {43, {4}},
    {44, {1}}, {45, {1, 2, 3, 4}}, {46, {1, 2, 3, 4}}, {48, {2, 3}}, {49, {1, 3, 4}},
    {50, {1}}, {51, {1, 3, 4}}, {53, {3, 4}}, {54, {3, 4}}, {55, {4}}, {56, {1}},
    {57, {1, 3, 4}}, {58, {3, 4}}, {59, {1, 3, 4}}, {61, {4}}, {62, {1, 4}}, {63, {1, 4}},
    {64, {1, 4}}, {66, {2}}};

// A word list packed into one string and the words' lengths: a table of
// pointers would be relocated, and its pages copied, at every start of a
// program.
template <const auto& kWords>
struct PackedWords {
  static constexpr std::size_t kBytes = [] {
    std::size_t bytes = 0;
    for (const std::string_view word : kWords) bytes += word.size();
    return bytes;
  }();
  // No separator or terminator stands between the words; only kLengths tells where one ends.
  static constexpr std::array<char, kBytes> kLetters = [] {
    std::array<char, kBytes> letters{};
    std::size_t at = 0;
    for (const std::string_view word : kWords) {
      for (const char c : word) letters[at++] = c;
    }
    return letters;
  }();
  static constexpr std::array<std::uint8_t, std::size(kWords)> kLengths = [] {
    std::array<std::uint8_t, std::size(kWords)> lengths{};
    // One byte holds a length, so a word may have at most 255 characters.
    for (std::size_t i = 0; i < lengths.size(); ++i) lengths[i] = static_cast<std::uint8_t>(kWords[i].size());
    return lengths;
  }();
};

template <const auto& kWords, std::size_t Size>
void AssignWords(OneBased<Word, Size>& table) {
  using Packed = PackedWords<kWords>;
  // A list too long for its table does not compile. A shorter one does, and leaves the entries
  // after it unassigned, as with 66 adjuncts in 69 places.
  static_assert(Packed::kLengths.size() <= Size);
  std::size_t at = 0;
  for (std::size_t i = 0; i < Packed::kLengths.size(); ++i) {
    // Shifts from the array's count from 0 to the table's from 1. In kSuffixes "-based" takes
    // letters 0 to 5, "-compatible" starts at 6 and "-driven" at 17.
    table[i + 1] = Word(Packed::kLetters.data() + at, Packed::kLengths[i]);
    at += Packed::kLengths[i];
  }
}

template <std::size_t Rows, std::size_t Count>
void SetCells(OneBased<AffixRow, Rows>& matrix, const MatrixRow (&rows)[Count]) {
  for (const MatrixRow& entry : rows) {
    std::size_t cell = 1;
    // Cells beyond the listed ones are not touched: {2, {2, 3, 4}} sets cells 1 to 3, and cell 4
    // keeps the 0 from ClearMatrix.
    for (std::uint8_t affix : entry.cells) matrix[entry.row][cell++] = affix;
  }
}

template <std::size_t Rows>
void ClearMatrix(OneBased<AffixRow, Rows>& matrix) {
  for (std::size_t row = 1; row <= Rows; ++row) matrix[row].Fill(0);
}

}  // namespace

void INITIALIZE(Vocabulary& v) {
  AssignWords<kAdverbs>(v.ADV);
  AssignWords<kAdjectives>(v.ADJ);
  AssignWords<kNounAdjuncts>(v.ADN);
  AssignWords<kNouns>(v.NOUN);
  AssignWords<kSuffixes>(v.HYPHIX);
  AssignWords<kPrefixes>(v.PREFIX);
  AssignWords<kOpenings>(v.INTRO);
  // Clearing must come before SetCells, which would otherwise lose its affixes.
  ClearMatrix(v.ADJPRE);
  ClearMatrix(v.ADNHYP);
  // 0 marks a free place, as drawn word numbers start at 1.
  v.ADVU.Fill(0);
  v.ADJU.Fill(0);
  v.ADNU.Fill(0);
  v.NOUNU.Fill(0);
  SetCells(v.ADJPRE, kAdjectivePrefixes);
  SetCells(v.ADNHYP, kAdjunctSuffixes);
}

}  // namespace greetpad
