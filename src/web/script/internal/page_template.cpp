#include "page_template.h"

namespace tevrak::web::script {

namespace {

// Appends script text while keeping the line table: every newline of the
// script starts a line that belongs to the page line current at that point.
class ScriptWriter {
 public:
  ScriptWriter() { result_.sourceLines.push_back(1); }

  // Code copied from the page: its newlines are the page's newlines.
  void code(std::string_view text) {
    for (char c : text) {
      if (c == '\n') ++pageLine_;
      put(c);
    }
  }
  // Script of our own: its newlines keep the current page line.
  void generated(std::string_view text) {
    for (char c : text) put(c);
  }
  // Page text passed over without script (a directive, a written literal):
  // the script gets as many newlines, so that what follows lines up.
  void skipLines(std::string_view text) {
    for (char c : text) {
      if (c != '\n') continue;
      ++pageLine_;
      put('\n');
    }
  }

  PageTemplate finish() && { return std::move(result_); }

 private:
  void put(char c) {
    result_.script.push_back(c);
    if (c == '\n') result_.sourceLines.push_back(pageLine_);
  }

  PageTemplate result_;
  int pageLine_ = 1;
};

// A JavaScript string literal for the text, on one line.
std::string quoted(std::string_view text) {
  std::string literal = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        literal += "\\\"";
        break;
      case '\\':
        literal += "\\\\";
        break;
      case '\n':
        literal += "\\n";
        break;
      case '\r':
        literal += "\\r";
        break;
      default:
        if (c < 0x20) {
          static constexpr char kHex[] = "0123456789abcdef";
          literal += "\\x";
          literal += kHex[c >> 4];
          literal += kHex[c & 15];
        } else {
          literal += static_cast<char>(c);
        }
    }
  }
  // U+2028 and U+2029 end a line inside a literal in ES5.
  for (std::size_t at = 0; (at = literal.find("\xE2\x80", at)) != std::string::npos; at += 2) {
    if (at + 2 < literal.size() && (literal[at + 2] == '\xA8' || literal[at + 2] == '\xA9')) {
      literal.replace(at, 3, literal[at + 2] == '\xA8' ? "\\u2028" : "\\u2029");
    }
  }
  literal += '"';
  return literal;
}

void writeText(ScriptWriter& writer, std::string_view text) {
  if (text.empty()) return;
  writer.generated(std::string(kWriteFunction) + "(" + quoted(text) + ");");
  writer.skipLines(text);
}

}  // namespace

int PageTemplate::pageLine(int scriptLine) const noexcept {
  if (scriptLine <= 0 || sourceLines.empty()) return 0;
  std::size_t index = static_cast<std::size_t>(scriptLine - 1);
  return index < sourceLines.size() ? sourceLines[index] : sourceLines.back();
}

PageTemplate compilePageTemplate(std::string_view page) {
  ScriptWriter writer;
  std::size_t at = 0;
  while (at < page.size()) {
    std::size_t open = page.find("<%", at);
    writeText(writer, page.substr(at, open == std::string_view::npos ? std::string_view::npos : open - at));
    if (open == std::string_view::npos) break;
    std::size_t close = page.find("%>", open + 2);
    std::size_t end = close == std::string_view::npos ? page.size() : close;
    std::string_view block = page.substr(open + 2, end - open - 2);
    if (block.starts_with('@')) {
      writer.skipLines(block);
    } else if (block.starts_with('=')) {
      // The newline before the closing parenthesis ends a trailing "//"
      // comment in the expression.
      writer.generated(std::string(kWriteFunction) + "((");
      writer.code(block.substr(1));
      writer.generated("\n));");
    } else {
      // The newline ends the block as a statement and ends a trailing comment.
      writer.code(block);
      writer.generated("\n");
    }
    at = close == std::string_view::npos ? page.size() : close + 2;
  }
  return std::move(writer).finish();
}

}  // namespace tevrak::web::script
