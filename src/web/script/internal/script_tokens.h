// Splits script text into tokens, as far as rewriting calls needs: names,
// punctuation, and the literals and comments inside which nothing is
// rewritten. Unterminated literals run to the end of the text; the engine's
// compiler reports them.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tevrak::web::script {

enum class TokenKind { Name, Punctuation, Literal };

struct Token {
  TokenKind kind;
  std::size_t begin;
  std::size_t end;
};

std::vector<Token> scriptTokens(std::string_view text);

// Reserved words and the names that cannot be assigned to.
bool isReservedName(std::string_view name) noexcept;

}  // namespace tevrak::web::script
