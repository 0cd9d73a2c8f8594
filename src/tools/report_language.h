// The language of the words that the reports and the help show: labels,
// verdicts, notes and summary lines. JSON field names and the JSON and CSV
// verdict names never change with it.
//
// Messages are written in English in the code, marked with tr() or trn(),
// and looked up in the catalogue of the chosen language.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tevrak::tools {

enum class ReportLanguage { English, Chinese };

// The language in use; English until chooseLanguage is called.
ReportLanguage currentLanguage() noexcept;
// Chooses the language for the rest of the process. Call it before other
// threads start.
void chooseLanguage(ReportLanguage language);

// The message in the language in use; the message itself when its
// catalogue has no translation.
const char* tr(const char* message);
// The singular or plural form for count.
const char* trn(const char* singular, const char* plural, std::size_t count);

// text with "%1", "%2", ... replaced by the values, in order.
std::string fill(std::string_view text, std::initializer_list<std::string_view> values);

}  // namespace tevrak::tools
