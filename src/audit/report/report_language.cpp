/*
 * Decides the language of report texts and looks up their Chinese wording through gettext. One
 * choice holds for the whole process, and a LanguageScope overrides it on its own thread. The
 * lookups ask currentLanguage() on each call, so a scope affects the calls made while it lives.
 * Chinese takes effect only once loadCatalogue() has succeeded, and the English texts serve as
 * lookup keys.
 */
#include "audit/report/report_language.h"

#include <libintl.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace tevrak::audit::report {

namespace {

// Also the catalogue's file name: for this domain gettext opens tevrak.mo, the file
// catalogueFolder() looks for.
constexpr const char* kDomain = "tevrak";

std::atomic<ReportLanguage> chosen{ReportLanguage::English};
thread_local std::optional<ReportLanguage> scoped;
std::atomic<bool> catalogueLoaded{false};

// The catalogues' folder: share/locale beside the program's own bin/.
std::optional<std::filesystem::path> catalogueFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  const std::filesystem::path folder = program.parent_path().parent_path() / "share" / "locale";
  if (!std::filesystem::exists(folder / "zh_CN" / "LC_MESSAGES" / "tevrak.mo", error)) return std::nullopt;
  return folder;
}

}  // namespace

ReportLanguage currentLanguage() noexcept { return scoped.value_or(chosen.load(std::memory_order_relaxed)); }

// Keeps the override that was in force, perhaps none, so nested scopes must end innermost first
// and on the thread that began them.
LanguageScope::LanguageScope(ReportLanguage language) noexcept : outer_(scoped) {
  // Chinese words need the catalogue; without it they stay English.
  scoped = language == ReportLanguage::Chinese && !catalogueLoaded.load() ? ReportLanguage::English : language;
}

LanguageScope::~LanguageScope() { scoped = outer_; }

// The first variable that is set and not empty decides: LANGUAGE=en with LANG=zh_CN.UTF-8 gives
// English. Ask before loadCatalogue(), which overwrites LANGUAGE.
ReportLanguage languageFromEnvironment() {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    return std::string_view(value).starts_with("zh") ? ReportLanguage::Chinese : ReportLanguage::English;
  }
  return ReportLanguage::English;
}

std::optional<ReportLanguage> languageNamed(std::string_view name) {
  if (name == "zh") return ReportLanguage::Chinese;
  if (name == "en") return ReportLanguage::English;
  return std::nullopt;
}

// The locale and environment belong to the whole process, so the first successful call should come
// before other threads start.
bool loadCatalogue() {
  if (catalogueLoaded.load()) return true;
  const auto folder = catalogueFolder();
  // A locale whose name is not "C", so that gettext heeds LANGUAGE, and
  // that every glibc has built in.
  if (!folder || (!std::setlocale(LC_ALL, "C.UTF-8") && !std::setlocale(LC_ALL, "C.utf8"))) return false;
  ::setenv("LANGUAGE", "zh_CN", 1);
  ::bindtextdomain(kDomain, folder->c_str());
  ::bind_textdomain_codeset(kDomain, "UTF-8");
  catalogueLoaded.store(true);
  return true;
}

void chooseLanguage(ReportLanguage language) {
  if (language == ReportLanguage::Chinese && !loadCatalogue()) language = ReportLanguage::English;
  chosen.store(language, std::memory_order_relaxed);
}

const char* tr(const char* message) {
  return currentLanguage() == ReportLanguage::Chinese ? ::dgettext(kDomain, message) : message;
}

const char* trIn(const char* context, const char* message) {
  if (currentLanguage() != ReportLanguage::Chinese) return message;
  // gettext keeps a message with a context under "context\4message".
  const std::string key = std::string(context) + '\4' + message;
  // When nothing is found, dgettext returns the very pointer it was given. That one points into
  // the local key, so the caller gets message instead.
  const char* found = ::dgettext(kDomain, key.c_str());
  return found == key.c_str() ? message : found;
}

const char* trn(const char* singular, const char* plural, std::size_t count) {
  if (currentLanguage() == ReportLanguage::Chinese) {
    return ::dngettext(kDomain, singular, plural, static_cast<unsigned long>(count));
  }
  return count == 1 ? singular : plural;
}

// Values go straight to the output and are not scanned again, so a "%1" inside a value stays. "%2
// of %1" with 9 and 5 gives "5 of 9"; a number beyond the values is copied as it stands.
std::string fill(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (text[i] == '%' && next >= '1' && next <= '9' && static_cast<std::size_t>(next - '1') < values.size()) {
      out += values.begin()[next - '1'];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace tevrak::audit::report
