/*
 * Splits the script into tokens, looks for a dot, a name and an opening parenthesis in a row, and
 * collects one text edit for each such call that passes a bare variable. The edits are applied
 * after the whole scan, so token offsets keep referring to the untouched script. Nested and
 * chained calls need no recursion: an edit covers just the dot and the member name, so no two
 * edits overlap.
 */
#include "by_reference_calls.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "script_tokens.h"

namespace tevrak::web::script {

namespace {

struct Edit {
  std::size_t begin;
  std::size_t end;
  std::string text;
};

// Holds views into the caller's text, which must outlive the object.
class CallRewriter {
 public:
  explicit CallRewriter(std::string_view script) : script_(script), tokens_(scriptTokens(script)) {}

  std::string run() {
    for (std::size_t i = 0; i + 2 < tokens_.size(); ++i) {
      if (is(i, ".") && tokens_[i + 1].kind == TokenKind::Name && is(i + 2, "(")) rewriteCall(i);
    }
    std::string result(script_);
    // From the end, so that earlier offsets stay valid.
    std::sort(edits_.begin(), edits_.end(), [](const Edit& a, const Edit& b) { return a.begin > b.begin; });
    for (const Edit& edit : edits_) result.replace(edit.begin, edit.end - edit.begin, edit.text);
    return result;
  }

 private:
  std::string_view text(std::size_t i) const {
    return script_.substr(tokens_[i].begin, tokens_[i].end - tokens_[i].begin);
  }
  bool is(std::size_t i, std::string_view punctuation) const {
    return tokens_[i].kind == TokenKind::Punctuation && text(i) == punctuation;
  }

  // The bare variable of each argument (nullopt where an argument is any
  // other expression), or nullopt when the parentheses never close.
  std::optional<std::vector<std::optional<std::string_view>>> arguments(std::size_t open) const {
    std::vector<std::optional<std::string_view>> result;
    int depth = 0;
    std::size_t first = open + 1;
    for (std::size_t i = open + 1; i < tokens_.size(); ++i) {
      bool closes = depth == 0 && is(i, ")");
      if ((depth == 0 && is(i, ",")) || closes) {
        // The test keeps "()" at zero arguments: it closes at once with nothing collected.
        if (i > first || !closes || !result.empty()) {
          // Bare means exactly one token since the last separator: in (u, a.b), u qualifies, while
          // a.b has three tokens and gives nullopt.
          bool bare = i == first + 1 && tokens_[first].kind == TokenKind::Name && !isReservedName(text(first));
          result.push_back(bare ? std::optional(text(first)) : std::nullopt);
        }
        if (closes) return result;
        first = i + 1;
      } else if (is(i, "(") || is(i, "[") || is(i, "{")) {
        ++depth;
      } else if (is(i, ")") || is(i, "]") || is(i, "}")) {
        --depth;
      }
    }
    return std::nullopt;
  }

  void rewriteCall(std::size_t dot) {
    auto found = arguments(dot + 2);
    if (!found || std::none_of(found->begin(), found->end(), [](const auto& name) { return name.has_value(); })) return;
    std::string replacement = "[" + std::string(kByReferenceFunction) + "(\"" + std::string(text(dot + 1)) + "\"";
    // The null entries keep setters in step with argument positions: ("x", e) gives null, then the
    // setter for e.
    for (const auto& name : *found) {
      replacement += ",";
      replacement += name ? "function(__v){" + std::string(*name) + "=__v}" : "null";
    }
    replacement += ")]";
    edits_.push_back({tokens_[dot].begin, tokens_[dot + 1].end, std::move(replacement)});
  }

  std::string_view script_;
  std::vector<Token> tokens_;
  std::vector<Edit> edits_;
};

}  // namespace

std::string passVariablesByReference(std::string_view script) { return CallRewriter(script).run(); }

}  // namespace tevrak::web::script
