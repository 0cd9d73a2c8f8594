#include "pattern_translator.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>

#include "case_equivalents.h"
#include "character_class.h"
#include "pcre2_spelling.h"
#include "pcre2_wrapper.h"
#include "regex_errors.h"
#include "utf8.h"

namespace tevrak::regex {

namespace {

// What ECMAScript's "." excludes: the four line terminators, nothing else.
constexpr std::string_view kDot = "[^\\x{a}\\x{d}\\x{2028}\\x{2029}]";
// Multiline "^" and "$": at either end of the subject or beside a line
// terminator. PCRE2's own multiline mode would treat CR LF as one terminator
// and count VT, FF and NEL as well.
constexpr std::string_view kLineStart = "(?<![^\\x{a}\\x{d}\\x{2028}\\x{2029}])";
constexpr std::string_view kLineEnd = "(?![^\\x{a}\\x{d}\\x{2028}\\x{2029}])";
// PCRE2 refuses larger counts in a {} quantifier.
constexpr std::uint64_t kMaxRepeat = 65535;
// A count stops growing beyond this, so that it cannot overflow; any count
// that large is refused anyway.
constexpr std::uint64_t kCountCeiling = std::uint64_t{1} << 40;

constexpr char32_t kEnd = 0xFFFFFFFF;

bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool isOctalDigit(char32_t c) { return c >= '0' && c <= '7'; }
bool isAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::optional<unsigned> hexValue(char32_t c) {
  if (isDigit(c)) return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return std::nullopt;
}

struct Quantifier {
  std::uint64_t min = 0;
  std::optional<std::uint64_t> max;
  std::size_t length = 0;  // source characters, without a lazy "?"
};

// A member of a class: one character or one of the escape sets.
struct ClassAtom {
  std::optional<char32_t> character;
  ClassEscape escape = ClassEscape::Digit;  // when there is no character
};

class Translator {
 public:
  Translator(std::u32string source, PatternOptions options) : source_(std::move(source)), options_(options) {}

  TranslatedPattern run() {
    countGroups();
    parseDisjunction();
    if (!atEnd()) {
      // Only an unmatched ")" stops the top-level disjunction early.
      throw patternSyntaxError(PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS, pos_);
    }
    return TranslatedPattern{std::move(out_), std::move(marks_)};
  }

 private:
  // ---- scanning
  bool atEnd() const { return pos_ >= source_.size(); }
  char32_t peekAt(std::size_t index) const { return index < source_.size() ? source_[index] : kEnd; }
  char32_t peek() const { return peekAt(pos_); }

  // A back-reference is a number no larger than the count of capturing groups
  // in the whole pattern, forward ones included, so count them first.
  void countGroups() {
    bool inClass = false;
    for (std::size_t i = 0; i < source_.size(); ++i) {
      const char32_t c = source_[i];
      if (c == '\\') {
        ++i;
      } else if (inClass) {
        inClass = c != ']';
      } else if (c == '[') {
        inClass = true;
      } else if (c == '(') {
        if (peekAt(i + 1) != '?') {
          ++groupCount_;
        } else if (peekAt(i + 2) == '<' && peekAt(i + 3) != '=' && peekAt(i + 3) != '!') {
          ++groupCount_;
          hasNamedGroups_ = true;
        }
      }
    }
  }

  // ---- grammar
  void parseDisjunction() {
    parseAlternative();
    while (peek() == '|') {
      mark();
      emit("|");
      ++pos_;
      parseAlternative();
    }
  }

  void parseAlternative() {
    while (!atEnd() && peek() != '|' && peek() != ')') parseTerm();
  }

  void parseTerm() {
    mark();
    const bool quantifiable = parseAtom();
    parseQuantifier(quantifiable);
    emit(std::exchange(termSuffix_, {}));
  }

  // Returns whether a quantifier may follow what was read.
  bool parseAtom() {
    const char32_t c = peek();
    switch (c) {
      case '^':
        ++pos_;
        emit(options_.multiLine ? kLineStart : "^");
        return false;
      case '$':
        ++pos_;
        // Without multiline, "$" is the very end, not also before a final newline.
        emit(options_.multiLine ? kLineEnd : "\\z");
        return false;
      case '.':
        ++pos_;
        emit(kDot);
        return true;
      case '(':
        return parseGroup();
      case '[':
        parseClass();
        return true;
      case '\\':
        return parseAtomEscape();
      case '*':
      case '+':
      case '?':
        throw patternSyntaxError(PCRE2_ERROR_QUANTIFIER_INVALID, pos_);
      case '{':
        // A lone "{" is a literal; a well-formed count with nothing before it is not.
        if (readQuantifier(pos_)) throw patternSyntaxError(PCRE2_ERROR_QUANTIFIER_INVALID, pos_);
        break;
      default:
        break;
    }
    ++pos_;
    emitLiteral(c);
    return true;
  }

  bool parseGroup() {
    ++pos_;  // "("
    bool quantifiable = true;
    if (peek() != '?') {
      emit("(");
    } else {
      const char32_t kind = peekAt(pos_ + 1);
      const char32_t next = peekAt(pos_ + 2);
      if (kind == ':' || kind == '=' || kind == '!') {
        emit("(?");
        appendUtf8(out_, kind);
        pos_ += 2;
      } else if (kind == '<' && (next == '=' || next == '!')) {
        emit("(?<");
        appendUtf8(out_, next);
        pos_ += 3;
        quantifiable = false;  // only lookaheads may be quantified
      } else if (kind == '<') {
        pos_ += 2;
        emit("(?<");
        emitGroupName();
        emit(">");
      } else {
        throw patternSyntaxError(PCRE2_ERROR_INVALID_AFTER_PARENS_QUERY, pos_ + 1);
      }
    }
    parseDisjunction();
    if (atEnd()) throw patternSyntaxError(PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS, source_.size());
    ++pos_;  // ")"
    emit(")");
    return quantifiable;
  }

  // Copies a group name up to its ">"; PCRE2 checks the characters.
  void emitGroupName() {
    const std::size_t start = pos_;
    while (!atEnd() && peek() != '>') appendUtf8(out_, source_[pos_++]);
    if (atEnd()) throw patternSyntaxError(PCRE2_ERROR_MISSING_NAME_TERMINATOR, source_.size());
    if (pos_ == start) throw patternSyntaxError(PCRE2_ERROR_SUBPATTERN_NAME_EXPECTED, pos_);
    ++pos_;  // ">"
  }

  bool parseAtomEscape() {
    const std::size_t start = pos_++;
    if (atEnd()) throw patternSyntaxError(PCRE2_ERROR_END_BACKSLASH, start);
    const char32_t c = peek();
    switch (c) {
      case 'b':
      case 'B':
        ++pos_;
        emit(c == 'b' ? "\\b" : "\\B");
        return false;
      case 'd':
      case 'D':
      case 'w':
      case 'W':
        // Without PCRE2_UCP these are ASCII-only, as in ECMAScript.
        ++pos_;
        emit("\\");
        appendUtf8(out_, c);
        return true;
      case 's':
      case 'S':
        ++pos_;
        emit(c == 's' ? "[" : "[^");
        emit(kWhiteSpaceMembers);
        emit("]");
        return true;
      case 'k':
        if (!hasNamedGroups_) break;  // then "\k" is just "k"
        ++pos_;
        if (peek() != '<') throw patternSyntaxError(PCRE2_ERROR_BACKSLASH_K_SYNTAX, start);
        ++pos_;
        emit("\\k<");
        emitGroupName();
        emit(">");
        return true;
      default:
        if (auto group = readBackReference()) {
          emit("\\g{" + std::to_string(*group) + "}");
          return true;
        }
        break;
    }
    emitLiteral(parseCharacterEscape(false));
    return true;
  }

  // All the digits of "\N", if N names a group; otherwise the escape is octal
  // or an identity escape and nothing is consumed.
  std::optional<std::uint64_t> readBackReference() {
    if (peek() < '1' || peek() > '9') return std::nullopt;
    std::size_t end = pos_;
    std::uint64_t number = 0;
    while (isDigit(peekAt(end))) {
      if (number < kCountCeiling) number = number * 10 + (peekAt(end) - '0');
      ++end;
    }
    if (number > groupCount_) return std::nullopt;
    pos_ = end;
    return number;
  }

  // The character an escape stands for, with pos_ just after the backslash.
  // A lone surrogate may come back from "\uD800"; callers drop it.
  char32_t parseCharacterEscape(bool inClass) {
    const char32_t c = peek();
    switch (c) {
      case 't':
        ++pos_;
        return 0x09;
      case 'n':
        ++pos_;
        return 0x0A;
      case 'v':
        ++pos_;
        return 0x0B;
      case 'f':
        ++pos_;
        return 0x0C;
      case 'r':
        ++pos_;
        return 0x0D;
      case 'c': {
        const char32_t letter = peekAt(pos_ + 1);
        if (isAsciiLetter(letter) || (inClass && (isDigit(letter) || letter == '_'))) {
          pos_ += 2;
          return letter % 32;
        }
        // "\c" without a control letter is a backslash; the "c" is read next
        // as itself.
        return '\\';
      }
      case 'x':
        if (auto value = readHex(pos_ + 1, 2)) {
          pos_ += 3;
          return *value;
        }
        ++pos_;
        return 'x';
      case 'u':
        return parseUnicodeEscape();
      default:
        if (isOctalDigit(c)) return parseLegacyOctal();
        ++pos_;
        return c;  // identity escape, "\8" and "\9" included
    }
  }

  // "\uXXXX"; a surrogate pair written as two escapes is one character here.
  char32_t parseUnicodeEscape() {
    const auto value = readHex(pos_ + 1, 4);
    if (!value) {
      ++pos_;
      return 'u';
    }
    pos_ += 5;
    if (*value >= 0xD800 && *value <= 0xDBFF && peek() == '\\' && peekAt(pos_ + 1) == 'u') {
      const auto low = readHex(pos_ + 2, 4);
      if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
        pos_ += 6;
        return 0x10000 + ((*value - 0xD800) << 10) + (*low - 0xDC00);
      }
    }
    return *value;
  }

  // Up to three octal digits with a value below 0400.
  char32_t parseLegacyOctal() {
    char32_t value = peek() - '0';
    ++pos_;
    int more = value <= 3 ? 2 : 1;
    while (more-- > 0 && isOctalDigit(peek())) {
      value = value * 8 + (peek() - '0');
      ++pos_;
    }
    return value;
  }

  std::optional<char32_t> readHex(std::size_t at, std::size_t digits) const {
    char32_t value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
      const auto digit = hexValue(peekAt(at + i));
      if (!digit) return std::nullopt;
      value = value * 16 + *digit;
    }
    return value;
  }

  void parseClass() {
    ++pos_;  // "["
    const bool negated = peek() == '^';
    if (negated) ++pos_;
    CharacterClass members(negated);
    while (true) {
      if (atEnd()) throw patternSyntaxError(PCRE2_ERROR_MISSING_SQUARE_BRACKET, source_.size());
      if (peek() == ']') break;
      const std::size_t start = pos_;
      const ClassAtom first = parseClassAtom();
      if (peek() != '-' || pos_ + 1 >= source_.size() || peekAt(pos_ + 1) == ']') {
        addClassAtom(members, first);
        continue;
      }
      ++pos_;  // "-"
      const ClassAtom last = parseClassAtom();
      if (first.character && last.character) {
        if (*first.character > *last.character) {
          throw patternSyntaxError(PCRE2_ERROR_CLASS_RANGE_ORDER, start);
        }
        members.addRange(*first.character, *last.character);
      } else {
        // A range with an escape set at either end is three members.
        addClassAtom(members, first);
        members.addCharacter('-');
        addClassAtom(members, last);
      }
    }
    ++pos_;  // "]"
    emit(members.toPcre2(options_.ignoreCase));
  }

  ClassAtom parseClassAtom() {
    if (peek() != '\\') return ClassAtom{source_[pos_++]};
    const std::size_t start = pos_++;
    if (atEnd()) throw patternSyntaxError(PCRE2_ERROR_END_BACKSLASH, start);
    auto escape = [this](ClassEscape kind) {
      ++pos_;
      return ClassAtom{std::nullopt, kind};
    };
    switch (peek()) {
      case 'b':
        ++pos_;
        return ClassAtom{0x08};
      case 'd':
        return escape(ClassEscape::Digit);
      case 'D':
        return escape(ClassEscape::NotDigit);
      case 'w':
        return escape(ClassEscape::Word);
      case 'W':
        return escape(ClassEscape::NotWord);
      case 's':
        return escape(ClassEscape::Space);
      case 'S':
        return escape(ClassEscape::NotSpace);
      default:
        return ClassAtom{parseCharacterEscape(true)};
    }
  }

  static void addClassAtom(CharacterClass& members, const ClassAtom& atom) {
    if (atom.character) {
      members.addCharacter(*atom.character);
    } else {
      members.addEscape(atom.escape);
    }
  }

  // A quantifier at `at`, or std::nullopt when the text there is not one (a
  // "{" that does not start a well-formed count is a literal).
  std::optional<Quantifier> readQuantifier(std::size_t at) const {
    switch (peekAt(at)) {
      case '*':
        return Quantifier{0, std::nullopt, 1};
      case '+':
        return Quantifier{1, std::nullopt, 1};
      case '?':
        return Quantifier{0, 1, 1};
      case '{':
        break;
      default:
        return std::nullopt;
    }
    std::size_t i = at + 1;
    const auto min = readCount(i);
    if (!min) return std::nullopt;
    Quantifier quantifier{*min, *min, 0};
    if (peekAt(i) == ',') {
      ++i;
      quantifier.max = readCount(i);
    }
    if (peekAt(i) != '}') return std::nullopt;
    quantifier.length = i + 1 - at;
    return quantifier;
  }

  std::optional<std::uint64_t> readCount(std::size_t& i) const {
    if (!isDigit(peekAt(i))) return std::nullopt;
    std::uint64_t value = 0;
    while (isDigit(peekAt(i))) {
      if (value < kCountCeiling) value = value * 10 + (peekAt(i) - '0');
      ++i;
    }
    return value;
  }

  void parseQuantifier(bool quantifiable) {
    const auto quantifier = readQuantifier(pos_);
    if (!quantifier) return;
    if (!quantifiable) throw patternSyntaxError(PCRE2_ERROR_QUANTIFIER_INVALID, pos_);
    const auto& [min, max, length] = *quantifier;
    if (max && *max < min) throw patternSyntaxError(PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER, pos_);
    if (min > kMaxRepeat || (max && *max > kMaxRepeat)) {
      throw patternSyntaxError(PCRE2_ERROR_QUANTIFIER_TOO_BIG, pos_);
    }
    if (peek() == '{') {
      emit("{" + std::to_string(min));
      if (max != min) emit(",");
      if (max && max != min) emit(std::to_string(*max));
      emit("}");
    } else {
      appendUtf8(out_, peek());
    }
    pos_ += length;
    if (peek() == '?') {
      emit("?");
      ++pos_;
    }
  }

  // ---- output
  void mark() {
    if (!marks_.empty() && marks_.back().outputOffset == out_.size()) {
      marks_.back().sourcePosition = pos_;
    } else {
      marks_.push_back({out_.size(), pos_});
    }
  }

  void emit(std::string_view text) { out_ += text; }

  void emitLiteral(char32_t c) {
    if (isSurrogate(c)) {
      emit(kNoCharacter);
      return;
    }
    if (options_.ignoreCase) {
      if (auto equivalents = caseEquivalents(c)) {
        // Exactly the ECMAScript equivalents, with caseless matching off up to
        // the end of the term. An option setting rather than a "(?-i:...)"
        // group, because PCRE2 repeats a group far more slowly than a class.
        emit("(?-i)");
        if (equivalents->size() > 1) emit("[");
        for (char32_t equivalent : *equivalents) appendCodePoint(out_, equivalent);
        if (equivalents->size() > 1) emit("]");
        termSuffix_ = "(?i)";
        return;
      }
    }
    appendCodePoint(out_, c);
  }

  std::u32string source_;
  PatternOptions options_;
  std::size_t pos_ = 0;
  std::size_t groupCount_ = 0;
  bool hasNamedGroups_ = false;
  std::string_view termSuffix_;  // written after the term and its quantifier
  std::string out_;
  std::vector<TranslatedPattern::Mark> marks_;
};

// The character offset at which text stops being valid UTF-8.
std::size_t firstInvalidCharacter(std::string_view text) {
  std::size_t characters = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t length = utf8SequenceLength(static_cast<unsigned char>(text[i]));
    if (!decodeUtf8(text.substr(i, std::min(length, text.size() - i)))) break;
    i += length;
    ++characters;
  }
  return characters;
}

}  // namespace

std::size_t TranslatedPattern::sourcePosition(std::size_t outputOffset) const noexcept {
  auto after = std::upper_bound(marks.begin(), marks.end(), outputOffset,
                                [](std::size_t offset, const Mark& mark) { return offset < mark.outputOffset; });
  if (after == marks.begin()) return 0;
  return std::prev(after)->sourcePosition;
}

TranslatedPattern translatePattern(std::string_view pattern, PatternOptions options) {
  auto source = decodeUtf8(pattern);
  if (!source) throw patternSyntaxError("invalid UTF-8 in pattern", firstInvalidCharacter(pattern));
  return Translator(std::move(*source), options).run();
}

}  // namespace tevrak::regex
