// Turns the site's settings, written in UTF-8, into the code page 437 texts
// the programs are built with, or says which setting cannot be and why.
// Run by the build's configure step:
//
//   site_text COMPANY_NAME NOTICE_TITLE NOTICE_FILE OUTPUT_HEADER
//
// Exit status 0 with the header written; 1 with one line on standard
// output naming the setting and the reason.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

// The plate's text area and the notice window's widest line.
constexpr std::size_t kLongestCompanyName = 48;
constexpr std::size_t kLongestNoticeLine = 72;
constexpr std::size_t kMostNoticeLines = 6;
constexpr std::size_t kLongestTitle = 76;

struct Failure {
  std::string message;
};

// The setting in code page 437; throws a Failure naming the setting.
std::string ToCp437(const std::string& utf8, const std::string& setting) {
  std::string bytes;
  for (std::size_t at = 0; at < utf8.size();) {
    const greetpad::Utf8Character character = greetpad::DecodeUtf8(std::string_view(utf8).substr(at));
    if (character.length == 0) throw Failure{setting + ": not valid UTF-8 at byte " + std::to_string(at + 1)};
    const std::string text = utf8.substr(at, character.length);
    const int byte = greetpad::Cp437ByteOf(character.code);
    if (character.code < 0x20 || character.code == 0x7F) {
      throw Failure{setting + ": a control character at byte " + std::to_string(at + 1)};
    }
    if (byte < 0) throw Failure{setting + ": \"" + text + "\" has no code page 437 form"};
    bytes += static_cast<char>(byte);
    at += character.length;
  }
  return bytes;
}

std::string CheckedLength(std::string bytes, std::size_t longest, const std::string& setting) {
  if (bytes.size() > longest) {
    throw Failure{setting + ": " + std::to_string(bytes.size()) + " characters, more than the " +
                  std::to_string(longest) + " that fit"};
  }
  return bytes;
}

std::vector<std::string> NoticeLines(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw Failure{"GREETPAD_NOTICE_FILE: cannot read " + path};
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string setting = "GREETPAD_NOTICE_FILE line " + std::to_string(lines.size() + 1);
    lines.push_back(CheckedLength(ToCp437(line, setting), kLongestNoticeLine, setting));
  }
  if (lines.empty()) throw Failure{"GREETPAD_NOTICE_FILE: " + path + " holds no line"};
  if (lines.size() > kMostNoticeLines) {
    throw Failure{"GREETPAD_NOTICE_FILE: " + std::to_string(lines.size()) + " lines, more than the " +
                  std::to_string(kMostNoticeLines) + " the window shows"};
  }
  return lines;
}

// A C++ string literal of the bytes: printable ASCII as it is, the rest in
// three-digit octal, which no following character can extend.
std::string Literal(const std::string& bytes) {
  std::string literal = "\"";
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
      literal += static_cast<char>(c);
      continue;
    }
    char octal[8];
    std::snprintf(octal, sizeof octal, "\\%03o", c);
    literal += octal;
  }
  return literal + "\"";
}

std::string Header(const std::string& company, const std::string& title, const std::vector<std::string>& lines) {
  std::ostringstream out;
  out << "// Made by the build from the site's settings; code page 437.\n#pragma once\n\n"
         "#include <string_view>\n\nnamespace greetpad::site {\n\n"
      << "inline constexpr std::string_view kCompanyName = " << Literal(company) << ";\n"
      << "inline constexpr std::string_view kNoticeTitle = " << Literal(title) << ";\n"
      << "inline constexpr std::string_view kNoticeLines[] = {\n";
  for (const std::string& line : lines) out << "    " << Literal(line) << ",\n";
  out << "};\n\n}  // namespace greetpad::site\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::puts("usage: site_text COMPANY_NAME NOTICE_TITLE NOTICE_FILE OUTPUT_HEADER");
    return 1;
  }
  try {
    const std::string company =
        CheckedLength(ToCp437(argv[1], "GREETPAD_COMPANY_NAME"), kLongestCompanyName, "GREETPAD_COMPANY_NAME");
    if (company.empty()) throw Failure{"GREETPAD_COMPANY_NAME: empty"};
    const std::string title =
        CheckedLength(ToCp437(argv[2], "GREETPAD_NOTICE_TITLE"), kLongestTitle, "GREETPAD_NOTICE_TITLE");
    std::ofstream(argv[4], std::ios::binary) << Header(company, title, NoticeLines(argv[3]));
  } catch (const Failure& failure) {
    std::puts(failure.message.c_str());
    return 1;
  }
  return 0;
}
