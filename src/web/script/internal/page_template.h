// PageTemplate: a script page's text turned into the script that runs it.
// Text outside the delimiters is written as it stands; "<% code %>" is
// script; "<%= expression %>" writes the expression's value; a directive
// "<%@ ... %>" (the page's language and code page) is accepted and
// ignored. The script calls the function named kWriteFunction for every
// write, and keeps a table from its own lines back to the page's lines, so
// that an error names the line a webmaster sees in the page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tevrak::web::script {

// The global function the script writes through; it takes one value.
inline constexpr std::string_view kWriteFunction = "__tevrakWrite";

struct PageTemplate {
  std::string script;
  // sourceLines[n - 1] is the page's line for the script's line n.
  std::vector<int> sourceLines;

  // The page's line for a line of the script; lines past the end map to
  // the page's last line, and 0 stays 0 (no line known).
  int pageLine(int scriptLine) const noexcept;
};

// Never fails: a block left open at the end of the page runs to the end of
// the text, and the script's own compiler then reports what is wrong.
PageTemplate compilePageTemplate(std::string_view page);

}  // namespace tevrak::web::script
