// The language of the words that the reports and the help show: labels,
// verdicts, notes and summary lines. JSON field names and the JSON and CSV
// verdict names never change with it.
//
// Messages are written in English in the code, marked with tr() or trn(),
// and looked up in the catalogue of the chosen language.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace tevrak::report {

enum class ReportLanguage { English, Chinese };

// The language in use; English until chooseLanguage is called, and on a
// thread while an EnglishScope lives.
ReportLanguage currentLanguage() noexcept;

// While one lives, the words made on this thread are in its language
// whatever the language chosen: English for the texts of the JSON report,
// which stay English; Chinese for a page that asks for it, from the
// compiled catalogue, without touching the process's locale or
// environment (English without a catalogue). Scopes nest.
class LanguageScope {
 public:
  explicit LanguageScope(ReportLanguage language) noexcept;
  ~LanguageScope();
  LanguageScope(const LanguageScope&) = delete;
  LanguageScope& operator=(const LanguageScope&) = delete;

 private:
  std::optional<ReportLanguage> outer_;
};

class EnglishScope : public LanguageScope {
 public:
  EnglishScope() noexcept : LanguageScope(ReportLanguage::English) {}
};

// The language the environment asks for, as gettext reads it: the first
// of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that is set; Chinese for a
// value that begins with "zh", else English.
ReportLanguage languageFromEnvironment();
// "zh" or "en"; nullopt for another text.
std::optional<ReportLanguage> languageNamed(std::string_view name);

// Chooses the language for the rest of the process: for Chinese, the
// catalogue compiled from po/zh_CN.po, found beside the program
// (../share/locale) and read by the program itself, so that it works where
// no Chinese locale was ever generated, and neither the process's locale
// nor its environment changes. Without the catalogue the words stay
// English.
void chooseLanguage(ReportLanguage language);

// The message in the language in use; the message itself when its
// catalogue has no translation.
const char* tr(const char* message);
// The message in the given language, whatever the process chose, for a
// server that answers each request in the language it asks for. It needs
// no change of the process's locale or environment.
const char* trAs(ReportLanguage language, const char* message);
// trIn for the given language.
const char* trInAs(ReportLanguage language, const char* context, const char* message);
// The message as context uses it, for a message that stands for different
// things in different places ("refused").
const char* trIn(const char* context, const char* message);
// The singular or plural form for count.
const char* trn(const char* singular, const char* plural, std::size_t count);

// Marks a message for the catalogue where it is not looked up at once (in
// a table of texts that tr() reads later).
constexpr const char* trLater(const char* message) noexcept { return message; }

// text with "%1", "%2", ... replaced by the values, in order.
std::string fill(std::string_view text, std::initializer_list<std::string_view> values);

}  // namespace tevrak::report
