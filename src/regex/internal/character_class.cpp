/*
 * Writes the members of one bracket class as PCRE2 syntax that accepts what ECMAScript would, also
 * when case is ignored. The collected ranges and escapes first become plain class text, which is
 * already the answer when case matters. When it does not, that text is compiled and tried against
 * the characters on which the two case rules differ, and the disagreements are added around it as
 * case-sensitive exceptions. These results are shared across the process through a mutex-guarded
 * memo keyed by the plain text.
 */
#include "character_class.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "automation/mutex.h"
#include "case_equivalents.h"
#include "pcre2_spelling.h"
#include "pcre2_wrapper.h"
#include "utf8.h"

namespace tevrak::regex {

namespace {

// Must name the same characters as kWhiteSpaceMembers, or contains() would disagree with the text
// that escapeText() writes.
bool isWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

bool isWordCharacter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool escapeContains(ClassEscape escape, char32_t c) {
  switch (escape) {
    case ClassEscape::Digit:
      return c >= '0' && c <= '9';
    case ClassEscape::NotDigit:
      return !(c >= '0' && c <= '9');
    case ClassEscape::Word:
      return isWordCharacter(c);
    case ClassEscape::NotWord:
      return !isWordCharacter(c);
    case ClassEscape::Space:
      return isWhiteSpace(c);
    case ClassEscape::NotSpace:
      return !isWhiteSpace(c);
  }
  return false;
}

// Without PCRE2_UCP, \d and \w are ASCII-only, as in ECMAScript.
std::string_view escapeText(ClassEscape escape) {
  switch (escape) {
    case ClassEscape::Digit:
      return "\\d";
    case ClassEscape::NotDigit:
      return "\\D";
    case ClassEscape::Word:
      return "\\w";
    case ClassEscape::NotWord:
      return "\\W";
    case ClassEscape::Space:
      return kWhiteSpaceMembers;
    case ClassEscape::NotSpace:
      return kNotWhiteSpaceMembers;
  }
  return {};
}

// Whether PCRE2 matches text, compiled caselessly, against c alone.
class CaselessProbe {
 public:
  explicit CaselessProbe(const std::string& text)
      : code_(compileCode(text, PCRE2_UTF | PCRE2_CASELESS).code),
        data_(code_ ? createMatchData(code_.get()) : nullptr) {}

  bool valid() const { return code_ != nullptr; }

  // Call only when valid(). The subject is c alone and the match is anchored, so a positive result
  // means the class took c itself; no match and errors are both negative.
  bool matches(char32_t c) const {
    std::string subject;
    appendUtf8(subject, c);
    return matchCode(code_.get(), subject, 0, PCRE2_ANCHORED, data_.get(), nullptr) > 0;
  }

 private:
  // Declared before data_, whose initializer reads it.
  CodeOwner code_;
  MatchDataOwner data_;
};

// Caselessness is switched off inside the group; otherwise excluding the Kelvin sign would exclude
// "k" and "K" too.
void appendMembers(std::string& out, const std::u32string& characters) {
  out += "(?-i:[";
  for (char32_t c : characters) appendCodePoint(out, c);
  out += "])";
}

// The corrections made lately, by the class's plain text, which says all
// that a correction depends on. Working out one takes a probe of every
// letter with its own case equivalents, far more than the rest of a
// pattern's compilation, and the same few classes come back in pattern
// after pattern (a domain's own pattern, made for every domain). Bounded,
// since pages bring patterns of their own.
class CorrectionMemo {
 public:
  std::optional<std::string> find(const std::string& text) {
    const automation::MutexLock lock(mutex_);
    const auto found = corrections_.find(text);
    if (found == corrections_.end()) return std::nullopt;
    // Copied under the lock, since another thread's add() may clear the map right after.
    return found->second;
  }

  void add(const std::string& text, const std::string& corrected) {
    if (text.size() > kLongestText) return;
    const automation::MutexLock lock(mutex_);
    if (corrections_.size() >= kCapacity) corrections_.clear();
    // Keeps the entry already there when two threads worked out the same text.
    corrections_.emplace(text, corrected);
  }

 private:
  static constexpr std::size_t kCapacity = 256;
  static constexpr std::size_t kLongestText = 512;
  automation::Mutex mutex_;
  std::unordered_map<std::string, std::string> corrections_ GUARDED_BY(mutex_);
};

CorrectionMemo& correctionMemo() {
  static CorrectionMemo memo;
  return memo;
}

}  // namespace

// Ends that fall among the surrogates move outward past them: 0xD000 to 0xDC00 becomes 0xD000 to
// 0xD7FF, while 0xD900 to 0xDA00 turns into 0xE000 to 0xD7FF, which is backwards and so adds
// nothing.
void CharacterClass::addRange(char32_t first, char32_t last) {
  if (isSurrogate(first)) first = 0xE000;
  if (isSurrogate(last)) last = 0xD7FF;
  if (first <= last) ranges_.emplace_back(first, last);
}

std::string CharacterClass::toPcre2(bool ignoreCase) const {
  if (coversEverything()) return std::string(negated_ ? kNoCharacter : kAnyCharacter);
  // ECMAScript's "[]" matches nothing and "[^]" anything, but PCRE2 would take the "]" as a
  // member. A class whose ranges were all dropped also ends here.
  if (ranges_.empty() && escapes_.empty()) {
    return std::string(negated_ ? kAnyCharacter : kNoCharacter);
  }
  std::string text = plainText();
  return ignoreCase ? correctCaseless(std::move(text)) : text;
}

bool CharacterClass::contains(char32_t c) const {
  return std::any_of(ranges_.begin(), ranges_.end(),
                     [c](const auto& range) { return range.first <= c && c <= range.second; }) ||
         std::any_of(escapes_.begin(), escapes_.end(), [c](ClassEscape escape) { return escapeContains(escape, c); });
}

// "[\s\S]" and its kind, which PCRE2 matches faster as one range.
bool CharacterClass::coversEverything() const {
  auto has = [this](ClassEscape escape) {
    return std::find(escapes_.begin(), escapes_.end(), escape) != escapes_.end();
  };
  return (has(ClassEscape::Digit) && has(ClassEscape::NotDigit)) ||
         (has(ClassEscape::Word) && has(ClassEscape::NotWord)) ||
         (has(ClassEscape::Space) && has(ClassEscape::NotSpace));
}

// The "^" is part of the text, so a class and its negation have separate memo entries.
std::string CharacterClass::plainText() const {
  std::string text = negated_ ? "[^" : "[";
  for (ClassEscape escape : escapes_) text += escapeText(escape);
  for (const auto& [first, last] : ranges_) {
    appendCodePoint(text, first);
    if (first == last) continue;
    text += '-';
    appendCodePoint(text, last);
  }
  return text + "]";
}

// The memo is not locked while probing, so two threads may do the same work, with equal results.
std::string CharacterClass::correctCaseless(std::string text) const {
  if (std::optional<std::string> known = correctionMemo().find(text)) return std::move(*known);
  std::string corrected = probeCaseless(text);
  correctionMemo().add(text, corrected);
  return corrected;
}

std::string CharacterClass::probeCaseless(std::string text) const {
  const CaselessProbe probe(text);
  if (!probe.valid()) return text;  // the real compilation reports the fault
  std::u32string onlyHere;          // PCRE2 accepts, ECMAScript does not
  std::u32string onlyThere;         // ECMAScript accepts, PCRE2 does not
  for (char32_t c : charactersWithOwnEquivalents()) {
    const auto equivalents = caseEquivalents(c);
    const bool member =
        std::any_of(equivalents->begin(), equivalents->end(), [this](char32_t e) { return contains(e); });
    // Negation applies after case folding. For "[a-z]" the Kelvin sign is no member and not
    // wanted, yet PCRE2 matches it through "k", so it goes to onlyHere; for "[^k]" it is wanted
    // but refused, so it goes to onlyThere.
    const bool wanted = member != negated_;
    const bool matched = probe.matches(c);
    if (matched && !wanted) onlyHere += c;
    if (wanted && !matched) onlyThere += c;
  }
  if (onlyHere.empty() && onlyThere.empty()) return text;
  // The outer group lets a quantifier after the class apply to the whole, and keeps the "|" from
  // splitting the surrounding pattern.
  std::string corrected = "(?:";
  if (!onlyHere.empty()) {
    corrected += "(?!";
    appendMembers(corrected, onlyHere);
    corrected += ")";
  }
  corrected += text;
  if (!onlyThere.empty()) {
    corrected += "|";
    appendMembers(corrected, onlyThere);
  }
  return corrected + ")";
}

}  // namespace tevrak::regex
