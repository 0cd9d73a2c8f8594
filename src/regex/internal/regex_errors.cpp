/*
 * Turns PCRE2 error numbers, and faults described in words, into AutomationError values. Both
 * patternSyntaxError overloads end in syntaxError, which joins a fixed headline, the position and
 * the detail; the numeric one first picks its code through syntaxCode, the textual one uses the
 * general syntax code. matchError sorts failed matches by a chain of tests, with a general failure
 * for whatever is left. The errors are returned, not thrown, so raising them is up to the caller.
 */
#include "regex_errors.h"

#include <string>

#include "pcre2_wrapper.h"

namespace tevrak::regex {

namespace code = automation::code;
using automation::AutomationError;
using automation::HResult;

namespace {

// Numbers without a case fall to the general syntax code, so a new specific code needs a case here
// and a headline in syntaxHeadline.
HResult syntaxCode(int errorCode) {
  switch (errorCode) {
    case PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS:
      return code::kRegexExpectedParen;
    case PCRE2_ERROR_MISSING_SQUARE_BRACKET:
      return code::kRegexExpectedBracket;
    case PCRE2_ERROR_QUANTIFIER_INVALID:
      return code::kRegexUnexpectedQuantifier;
    case PCRE2_ERROR_CLASS_RANGE_ORDER:
    case PCRE2_ERROR_CLASS_INVALID_RANGE:
      return code::kRegexInvalidRange;
    default:
      return code::kRegexSyntax;
  }
}

// The standard wording of each code, which the description starts with.
std::string_view syntaxHeadline(HResult value) {
  switch (value) {
    case code::kRegexUnexpectedQuantifier:
      return "Unexpected quantifier";
    case code::kRegexExpectedBracket:
      return "Expected ']' in regular expression";
    case code::kRegexExpectedParen:
      return "Expected ')' in regular expression";
    case code::kRegexInvalidRange:
      return "Invalid range in character set";
    default:
      return "Syntax error in regular expression";
  }
}

// For a missing parenthesis at 4 the text reads "Expected ')' in regular expression at position 4:
// ", then the library's message.
AutomationError syntaxError(HResult value, std::string_view detail, std::size_t position) {
  std::string description(syntaxHeadline(value));
  description += " at position " + std::to_string(position) + ": ";
  description += detail;
  return AutomationError::withCode(value, std::move(description));
}

bool isLimit(int errorCode) {
  return errorCode == PCRE2_ERROR_MATCHLIMIT || errorCode == PCRE2_ERROR_DEPTHLIMIT ||
         errorCode == PCRE2_ERROR_HEAPLIMIT || errorCode == PCRE2_ERROR_JIT_STACKLIMIT;
}

// PCRE2's match errors are negative and the UTF-8 ones count downwards from ERR1, so ERR1 is the
// upper bound and ERR21 the lower.
bool isUtfError(int errorCode) { return errorCode <= PCRE2_ERROR_UTF8_ERR1 && errorCode >= PCRE2_ERROR_UTF8_ERR21; }

}  // namespace

AutomationError patternSyntaxError(int errorCode, std::size_t position) {
  return syntaxError(syntaxCode(errorCode), errorMessage(errorCode), position);
}

AutomationError patternSyntaxError(std::string_view detail, std::size_t position) {
  return syntaxError(code::kRegexSyntax, detail, position);
}

AutomationError matchError(int errorCode) {
  if (isLimit(errorCode)) {
    return AutomationError::withCode(
        code::kOutOfStackSpace,
        std::string("Out of stack space: the regular expression is too complex for this text (") +
            errorMessage(errorCode) + ")");
  }
  if (errorCode == PCRE2_ERROR_NOMEMORY) return AutomationError::outOfMemory();
  if (isUtfError(errorCode)) {
    return AutomationError::invalidArgument(std::string("pcre2_match: the text is not UTF-8: ") +
                                            errorMessage(errorCode));
  }
  // A std::string first, then appended to: a literal + std::string inlines
  // an insert at the front, in which gcc 12 sees an overlap that cannot
  // happen (-Wrestrict).
  return AutomationError::failure(std::string("pcre2_match: ") + errorMessage(errorCode));
}

}  // namespace tevrak::regex
