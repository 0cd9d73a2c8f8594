#include "script_tokens.h"

#include <algorithm>
#include <array>

namespace tevrak::web::script {

namespace {

bool isNameStart(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c >= 0x80;
}
bool isNamePart(unsigned char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Words after which a "/" starts a regular expression, not a division.
bool isOperatorWord(std::string_view word) {
  static constexpr std::array<std::string_view, 12> kWords = {"return", "typeof", "instanceof", "in",   "of", "new",
                                                              "delete", "void",   "throw",      "case", "do", "else"};
  return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  std::vector<Token> run() {
    while (at_ < text_.size()) step();
    return std::move(tokens_);
  }

 private:
  // Gives 0 past the end, which is neither a name part nor a digit, so loops on peek stop there by
  // themselves.
  unsigned char peek(std::size_t ahead = 0) const {
    return at_ + ahead < text_.size() ? static_cast<unsigned char>(text_[at_ + ahead]) : 0;
  }

  // Each branch moves at least one byte forward, which is what ends run's loop. Comments are
  // tested before regular expressions, since "//" would otherwise open one.
  void step() {
    unsigned char c = peek();
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      ++at_;
    } else if (c == '/' && peek(1) == '/') {
      while (at_ < text_.size() && text_[at_] != '\n') ++at_;
    } else if (c == '/' && peek(1) == '*') {
      std::size_t close = text_.find("*/", at_ + 2);
      at_ = close == std::string_view::npos ? text_.size() : close + 2;
    } else if (c == '"' || c == '\'') {
      literal([&] { quotedText(static_cast<char>(c)); });
    } else if (c == '/' && regexAllowed()) {
      literal([&] { regularExpression(); });
    } else if (isDigit(c) || (c == '.' && isDigit(peek(1)))) {
      literal([&] { number(); });
    } else if (isNameStart(c)) {
      std::size_t begin = at_;
      while (isNamePart(peek())) ++at_;
      tokens_.push_back({TokenKind::Name, begin, at_});
    } else {
      // One byte per token: "===" becomes three, and a caller that needs the whole operator must
      // join them.
      tokens_.push_back({TokenKind::Punctuation, at_, at_ + 1});
      ++at_;
    }
  }

  template <typename Scan>
  void literal(Scan scan) {
    std::size_t begin = at_;
    scan();
    tokens_.push_back({TokenKind::Literal, begin, at_});
  }

  // One point at most: in "1.5.toFixed" the second point is a member access.
  void number() {
    bool point = false;
    while (true) {
      unsigned char c = peek();
      // A sign belongs to the number only right after an e: "1e-5" is one literal, "1-5" stops
      // after the 1. The byte before is read only when the current one is a sign, and the first
      // byte is a digit or a point, so nothing before the text is read.
      bool exponentSign = (c == '+' || c == '-') && (text_[at_ - 1] == 'e' || text_[at_ - 1] == 'E');
      if (c == '.' && !point) {
        point = true;
      } else if (!isNamePart(c) && !exponentSign) {
        return;
      }
      ++at_;
    }
  }

  void quotedText(char quote) {
    ++at_;
    while (at_ < text_.size() && text_[at_] != quote && text_[at_] != '\n') at_ += text_[at_] == '\\' ? 2 : 1;
    // Takes in the closing quote, or the newline that stopped an open literal. An escape at the
    // very end can push the position past the text, hence the limit.
    at_ = std::min(at_ + 1, text_.size());
  }

  void regularExpression() {
    ++at_;
    // Inside brackets a "/" is an ordinary character, so "/[/]/g" ends at its last slash and not
    // at the second.
    bool inClass = false;
    while (at_ < text_.size() && text_[at_] != '\n') {
      char c = text_[at_];
      if (c == '\\') {
        // Steps over the escaped character too, so "\/" does not end the expression; the limit
        // after the loop covers a backslash at the end of the text.
        at_ += 2;
        continue;
      }
      ++at_;
      if (c == '[') inClass = true;
      if (c == ']') inClass = false;
      if (c == '/' && !inClass) break;
    }
    at_ = std::min(at_, text_.size());
    while (isNamePart(peek())) ++at_;
  }

  // After a value a "/" divides; elsewhere it opens a regular expression.
  bool regexAllowed() const {
    if (tokens_.empty()) return true;
    const Token& last = tokens_.back();
    std::string_view text = text_.substr(last.begin, last.end - last.begin);
    switch (last.kind) {
      case TokenKind::Literal:
        return false;
      case TokenKind::Name:
        return isOperatorWord(text);
      case TokenKind::Punctuation:
        return text != ")" && text != "]";
    }
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::vector<Token> tokens_;
};

}  // namespace

std::vector<Token> scriptTokens(std::string_view text) { return Scanner(text).run(); }

bool isReservedName(std::string_view name) noexcept {
  static constexpr std::array<std::string_view, 48> kReserved = {
      "break",     "case",     "catch",   "class",     "const",  "continue",   "debugger",  "default",
      "delete",    "do",       "else",    "enum",      "export", "extends",    "false",     "finally",
      "for",       "function", "if",      "import",    "in",     "instanceof", "new",       "null",
      "return",    "super",    "switch",  "this",      "throw",  "true",       "try",       "typeof",
      "var",       "void",     "while",   "with",      "let",    "static",     "yield",     "implements",
      "interface", "package",  "private", "protected", "public", "undefined",  "arguments", "eval"};
  return std::find(kReserved.begin(), kReserved.end(), name) != kReserved.end();
}

}  // namespace tevrak::web::script
