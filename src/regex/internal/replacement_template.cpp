/*
 * Splits a replacement string into pieces once, then builds the text for a match by walking them
 * in order. The constructor runs parse, which fills pieces_; expand only reads it, so one template
 * serves many matches. Literal pieces are views into the replacement string, while the other kinds
 * are resolved against the subject at expansion.
 */
#include "replacement_template.h"

namespace tevrak::regex {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

ReplacementTemplate::ReplacementTemplate(std::string_view replacement, std::size_t groupCount) {
  parse(replacement, groupCount);
}

void ReplacementTemplate::parse(std::string_view replacement, std::size_t groupCount) {
  std::size_t literalStart = 0;
  std::size_t i = 0;
  // Text from literalStart up to i is still pending, so it goes in before the new piece: the order
  // of pieces_ is the order of output.
  auto addPiece = [&](Piece piece, std::size_t length) {
    if (i > literalStart) {
      pieces_.push_back({Kind::Literal, replacement.substr(literalStart, i - literalStart)});
    }
    pieces_.push_back(piece);
    i += length;
    literalStart = i;
  };
  // A '$' needs a character after it, so one at the very end stays literal.
  while (i + 1 < replacement.size()) {
    if (replacement[i] != '$') {
      ++i;
      continue;
    }
    const char next = replacement[i + 1];
    if (next == '$') {
      addPiece({Kind::Literal, replacement.substr(i + 1, 1)}, 2);
    } else if (next == '&') {
      addPiece({Kind::WholeMatch, {}}, 2);
    } else if (next == '`') {
      addPiece({Kind::BeforeMatch, {}}, 2);
    } else if (next == '\'') {
      addPiece({Kind::AfterMatch, {}}, 2);
    } else if (isDigit(next)) {
      std::size_t group = static_cast<std::size_t>(next - '0');
      std::size_t length = 2;
      if (i + 2 < replacement.size() && isDigit(replacement[i + 2])) {
        const std::size_t twoDigits = group * 10 + static_cast<std::size_t>(replacement[i + 2] - '0');
        // With 5 groups, "$12" fails this test and becomes group 1 followed by a literal "2";
        // "$01" passes as group 1.
        if (twoDigits >= 1 && twoDigits <= groupCount) {
          group = twoDigits;
          length = 3;
        }
      }
      if (group >= 1 && group <= groupCount) {
        addPiece({Kind::Group, {}, group}, length);
      } else {
        ++i;  // "$0", "$9" without nine groups: kept as written
      }
    } else {
      ++i;
    }
  }
  if (literalStart < replacement.size()) {
    pieces_.push_back({Kind::Literal, replacement.substr(literalStart)});
  }
}

void ReplacementTemplate::expand(std::string& out, std::string_view subject, const Match& match) const {
  for (const Piece& piece : pieces_) {
    switch (piece.kind) {
      case Kind::Literal:
        out += piece.text;
        break;
      case Kind::Group:
        // A group that took no part in the match adds nothing.
        if (const auto& span = match.groups[piece.group - 1]) out += span->in(subject);
        break;
      case Kind::WholeMatch:
        out += match.whole.in(subject);
        break;
      case Kind::BeforeMatch:
        out += subject.substr(0, match.whole.begin);
        break;
      case Kind::AfterMatch:
        out += subject.substr(match.whole.end);
        break;
    }
  }
}

}  // namespace tevrak::regex
