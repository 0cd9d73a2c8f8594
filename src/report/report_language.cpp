#include "report/report_language.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>

namespace tevrak::report {

namespace {

std::atomic<ReportLanguage> chosen{ReportLanguage::English};
thread_local std::optional<ReportLanguage> scoped;

// The catalogues' folder: share/locale beside the program's own bin/.
std::optional<std::filesystem::path> catalogueFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  const std::filesystem::path folder = program.parent_path().parent_path() / "share" / "locale";
  if (!std::filesystem::exists(folder / "zh_CN" / "LC_MESSAGES" / "tevrak.mo", error)) return std::nullopt;
  return folder;
}

// The Chinese catalogue, read from its file once. gettext would pick its
// language from the process's locale and environment (LANGUAGE), which
// must then be changed while other threads may read them, and which
// would also turn the C library's messages Chinese (strerror in a fetch's
// failure); so the program reads the compiled catalogue itself, whatever
// language each thread speaks. Its format: a header, then two tables of
// (length, offset) pairs, the messages and their translations.
class MessageCatalogue {
 public:
  explicit MessageCatalogue(const std::optional<std::filesystem::path>& file) {
    if (!file) return;
    std::ifstream in(*file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto word = [&](std::size_t at) -> std::optional<std::uint32_t> {
      if (at + 4 > bytes.size()) return std::nullopt;
      std::uint32_t value = 0;
      std::memcpy(&value, bytes.data() + at, 4);
      return value;
    };
    if (word(0) != 0x950412deU) return;  // little-endian, as msgfmt writes here
    const auto count = word(8), originals = word(12), translations = word(16);
    if (!count || !originals || !translations) return;
    const auto text = [&](std::size_t table, std::uint32_t i) -> std::optional<std::string> {
      const auto length = word(table + 8ULL * i), offset = word(table + 8ULL * i + 4);
      if (!length || !offset || std::size_t{*offset} + *length > bytes.size()) return std::nullopt;
      std::string found = bytes.substr(*offset, *length);
      // A plural entry holds its forms one after another: the first is the key.
      return found.substr(0, found.find('\0'));
    };
    for (std::uint32_t i = 0; i < *count && i < 100000; ++i) {
      auto original = text(*originals, i);
      auto translation = text(*translations, i);
      if (original && translation && !original->empty())
        messages_.emplace(std::move(*original), std::move(*translation));
    }
  }

  bool empty() const noexcept { return messages_.empty(); }

  // The translation, else message itself.
  const char* find(const char* message) const {
    const auto found = messages_.find(message);
    return found == messages_.end() ? message : found->second.c_str();
  }

 private:
  std::unordered_map<std::string, std::string> messages_;
};

const MessageCatalogue& chineseCatalogue() {
  static const MessageCatalogue catalogue([] {
    const auto folder = catalogueFolder();
    return folder ? std::optional<std::filesystem::path>(*folder / "zh_CN" / "LC_MESSAGES" / "tevrak.mo")
                  : std::nullopt;
  }());
  return catalogue;
}

const char* chinese(const char* message) { return chineseCatalogue().find(message); }

}  // namespace

ReportLanguage currentLanguage() noexcept { return scoped.value_or(chosen.load(std::memory_order_relaxed)); }

LanguageScope::LanguageScope(ReportLanguage language) noexcept : outer_(scoped) {
  // Chinese words need a catalogue; without one they stay English.
  const bool none = language == ReportLanguage::Chinese && chineseCatalogue().empty();
  scoped = none ? ReportLanguage::English : language;
}

LanguageScope::~LanguageScope() { scoped = outer_; }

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

void chooseLanguage(ReportLanguage language) {
  // Chinese words need a catalogue; without one they stay English.
  if (language == ReportLanguage::Chinese && chineseCatalogue().empty()) language = ReportLanguage::English;
  chosen.store(language, std::memory_order_relaxed);
}

const char* tr(const char* message) {
  return currentLanguage() == ReportLanguage::Chinese ? chinese(message) : message;
}

const char* trAs(ReportLanguage language, const char* message) {
  return language == ReportLanguage::Chinese ? chinese(message) : message;
}

const char* trInAs(ReportLanguage language, const char* context, const char* message) {
  if (language != ReportLanguage::Chinese) return message;
  // gettext keeps a message with a context under "context\4message".
  const std::string key = std::string(context) + '\4' + message;
  const char* found = chinese(key.c_str());
  return found == key.c_str() ? message : found;
}

const char* trIn(const char* context, const char* message) { return trInAs(currentLanguage(), context, message); }

const char* trn(const char* singular, const char* plural, std::size_t count) {
  if (currentLanguage() == ReportLanguage::Chinese) {
    // Chinese has one form: the catalogue keeps it under the singular.
    const char* found = chineseCatalogue().find(singular);
    if (found != singular) return found;
  }
  return count == 1 ? singular : plural;
}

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

}  // namespace tevrak::report
