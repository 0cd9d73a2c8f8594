/*
 * Holds the report language in one atomic for the whole process, and supplies plural forms and
 * numbered placeholders for messages.
 */
#include "tools/report_language.h"

#include <atomic>

namespace tevrak::tools {

namespace {

std::atomic<ReportLanguage> chosen{ReportLanguage::English};

}  // namespace

ReportLanguage currentLanguage() noexcept { return chosen.load(std::memory_order_relaxed); }

void chooseLanguage(ReportLanguage language) { chosen.store(language, std::memory_order_relaxed); }

const char* tr(const char* message) { return message; }

// Only a count of 1 takes the singular; 0 takes the plural.
const char* trn(const char* singular, const char* plural, std::size_t count) {
  return count == 1 ? singular : plural;
}

std::string fill(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    // A placeholder has one digit, so "%10" is value 1 followed by "0". A number beyond the values
    // stays as written, and inserted values are not scanned again.
    if (text[i] == '%' && next >= '1' && next <= '9' && static_cast<std::size_t>(next - '1') < values.size()) {
      out += values.begin()[next - '1'];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace tevrak::tools
