// greetpad.conf of any bytes: nothing it takes breaks a value's rule, each
// line is taken (perhaps with a warning) or is a problem on its own line,
// and a run on it ends as a run without it would, with status 0 and
// nothing printed.
#include <cstdlib>
#include <string>

#include "core/site_settings.h"
#include "platform/unicode.h"
#include "core/site_values.h"
#include "platform/memory/memory_machine.h"
#include "run/run_sequence.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace greetpad;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const SiteConf conf = ParseSiteConf(bytes);
  // Lines end at LF, CR LF or a CR alone.
  std::size_t lines = 1;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\n' || (bytes[at] == '\r' && (at + 1 == bytes.size() || bytes[at + 1] != '\n'))) ++lines;
  }
  std::size_t not_taken = 0;
  for (const SettingProblem& problem : conf.problems) {
    if (problem.line < 1 || problem.line > lines || problem.message.empty() || problem.column < 1) std::abort();
    if (!problem.warning) ++not_taken;
  }
  if (conf.settings + not_taken > lines) std::abort();
  for (const auto& [key, count] : conf.counts) {
    if (count < site_limits::kLeastCount || count > site_limits::kMostCount) std::abort();
  }
  for (const auto& [key, text] : conf.texts) {
    if (unicode::CellsOf(text) > site_limits::kSloganLine) std::abort();
    for (unsigned char c : text) {
      if (c < 0x20 || c == 0x7F) std::abort();
    }
  }
  if (conf.notice_lines && (conf.notice_lines->empty() || conf.notice_lines->size() > site_limits::kNoticeLines)) {
    std::abort();
  }
  const SiteSettings site(conf);
  if (site.CompanyName().empty() || unicode::CellsOf(site.CompanyName()) > site_limits::kCompanyName) std::abort();
  MemoryMachine machine;
  machine.AddFile("greetpad.conf", bytes);
  machine.AddFile("QUOTES.TXT", "Q\r\n- A\r\n*\r\n");
  if (RunSequence(size % 2 ? kNoticeProfile : kQuoteProfile, machine) != 0 || !machine.OutputLines().empty()) {
    std::abort();
  }
  return 0;
}
