// CharacterClass: the members of one bracket class of an ECMAScript pattern,
// written out as PCRE2 syntax with the same meaning.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tevrak::regex {

enum class ClassEscape { Digit, NotDigit, Word, NotWord, Space, NotSpace };

class CharacterClass {
 public:
  explicit CharacterClass(bool negated) : negated_(negated) {}

  // Surrogates are dropped (no UTF-8 text contains one), and so is the part of
  // a range that lies among them.
  void addCharacter(char32_t c) { addRange(c, c); }
  void addRange(char32_t first, char32_t last);
  void addEscape(ClassEscape escape) { escapes_.push_back(escape); }

  // PCRE2 syntax for one character of the class, meant for a pattern compiled
  // with PCRE2_CASELESS exactly when ignoreCase. Under ignoreCase PCRE2 folds
  // the members with its own case-folding sets; the few letters for which
  // that changes the answer (the Kelvin sign against "[a-z]") are decided
  // explicitly, case-sensitively.
  std::string toPcre2(bool ignoreCase) const;

 private:
  bool contains(char32_t c) const;  // before negation and case folding
  bool coversEverything() const;
  std::string plainText() const;
  std::string correctCaseless(std::string text) const;  // remembered by text
  std::string probeCaseless(std::string text) const;

  bool negated_;
  std::vector<std::pair<char32_t, char32_t>> ranges_;
  std::vector<ClassEscape> escapes_;
};

}  // namespace tevrak::regex
