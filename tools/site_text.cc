// Turns the site's settings, written in UTF-8, into the composed UTF-8 texts
// and counts the programs are built with, or says which setting cannot be
// and why. Run by the build's configure step:
//
//   site_text COMPANY_NAME NOTICE_TITLE NOTICE_FILE OUTPUT_HEADER [KEY=VALUE...]
//
// where each KEY is a greetpad.conf key set at build (a slogan line or a
// count). Exit status 0 with the header written; 1 with one line on
// standard output naming the setting and the reason.
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/site_values.h"

namespace {

using greetpad::site_limits::kCompanyName;
using greetpad::site_limits::kNoticeLine;
using greetpad::site_limits::kNoticeLines;
using greetpad::site_limits::kNoticeTitle;
using greetpad::site_limits::kSloganLine;

struct Failure {
  std::string message;
};

// The setting composed and no wider than `longest`; throws a
// Failure naming the setting.
std::string Checked(const std::string& utf8, std::size_t longest, const std::string& setting) {
  greetpad::TextValue value = greetpad::SiteText(utf8, longest);
  if (!value.problem.empty()) throw Failure{setting + ": " + value.problem};
  return value.bytes;
}

std::vector<std::string> NoticeLines(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw Failure{"GREETPAD_NOTICE_FILE: cannot read " + path};
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string setting = "GREETPAD_NOTICE_FILE line " + std::to_string(lines.size() + 1);
    lines.push_back(Checked(line, kNoticeLine, setting));
  }
  if (lines.empty()) throw Failure{"GREETPAD_NOTICE_FILE: " + path + " holds no line"};
  if (lines.size() > kNoticeLines) {
    throw Failure{"GREETPAD_NOTICE_FILE: " + std::to_string(lines.size()) + " lines, more than the " +
                  std::to_string(kNoticeLines) + " the window shows"};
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

using Settings = std::vector<std::pair<std::string, std::string>>;

// A KEY=VALUE argument: a slogan line or a count, in the form the header keeps.
std::pair<std::string, std::string> BuiltSetting(const std::string& argument) {
  const std::size_t equals = argument.find('=');
  const std::string key = argument.substr(0, equals), value = argument.substr(equals + 1);
  const std::string setting = "GREETPAD_" + key;
  if (equals == std::string::npos || key.empty()) throw Failure{"not a KEY=VALUE setting: " + argument};
  if (key.size() > 6 && key.substr(key.size() - 6) == "_COUNT") {
    const greetpad::CountValue count = greetpad::SiteCount(value);
    if (!count.problem.empty()) throw Failure{setting + ": " + count.problem};
    return {key, std::to_string(count.count)};
  }
  if (key.find("_SLOGAN_") != std::string::npos) return {key, Checked(value, kSloganLine, setting)};
  throw Failure{setting + ": not a setting the build knows"};
}

std::string Header(const std::string& company, const std::string& title, const std::vector<std::string>& lines,
                   const Settings& settings) {
  std::ostringstream out;
  out << "// Made by the build from the site's settings; UTF-8.\n#pragma once\n\n"
         "#include <array>\n#include <string_view>\n\nnamespace greetpad::site {\n\n"
      << "inline constexpr std::string_view kCompanyName = " << Literal(company) << ";\n"
      << "inline constexpr std::string_view kNoticeTitle = " << Literal(title) << ";\n"
      << "inline constexpr std::string_view kNoticeLines[] = {\n";
  for (const std::string& line : lines) out << "    " << Literal(line) << ",\n";
  out << "};\n\n"
      << "// The other settings made at build, by their key in greetpad.conf.\n"
      << "struct BuiltSetting {\n  std::string_view key, value;\n};\n"
      << "inline constexpr std::array<BuiltSetting, " << settings.size() << "> kBuiltSettings{{\n";
  for (const auto& [key, value] : settings) out << "    {" << Literal(key) << ", " << Literal(value) << "},\n";
  out << "}};\n\n}  // namespace greetpad::site\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::puts("usage: site_text COMPANY_NAME NOTICE_TITLE NOTICE_FILE OUTPUT_HEADER [KEY=VALUE...]");
    return 1;
  }
  try {
    const std::string company = Checked(argv[1], kCompanyName, "GREETPAD_COMPANY_NAME");
    if (company.empty()) throw Failure{"GREETPAD_COMPANY_NAME: empty"};
    const std::string title = Checked(argv[2], kNoticeTitle, "GREETPAD_NOTICE_TITLE");
    Settings settings;
    for (int i = 5; i < argc; ++i) settings.push_back(BuiltSetting(argv[i]));
    std::ofstream(argv[4], std::ios::binary) << Header(company, title, NoticeLines(argv[3]), settings);
  } catch (const Failure& failure) {
    std::puts(failure.message.c_str());
    return 1;
  }
  return 0;
}
