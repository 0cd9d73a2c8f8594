/*
 * Builds the charts' texts by passing English messages through trAs with the caller's language.
 * The stack words wait as plain English messages in a table and are translated when chartWords
 * runs.
 */
#include "report/chart_words.h"

#include "history/audit_series.h"

namespace tevrak::report {

namespace {

// As the report's verdict column words them (audit_cells.cpp).
constexpr const char* kStackWords[] = {trLater("failed"),         trLater("no link back"),   trLater("text only"),
                                       trLater("script only"),    trLater("nofollow"),       trLater("link farm"),
                                       trLater("stale snapshot"), trLater("search refused"), trLater("ok"),
                                       trLater("not checked")};
// chartWords indexes this table by stack number up to kSeriesStacks, so a change in the number of
// stacks stops the build here. The order has to follow the stacks as well, which the size cannot
// show.
static_assert(std::size(kStackWords) == history::kSeriesStacks);

}  // namespace

ChartWords chartWords(ReportLanguage language) {
  const auto word = [language](const char* message) { return std::string(trAs(language, message)); };
  ChartWords words;
  words.language = language;
  words.siteTitle = word("Partners by verdict in the last %1 audits of %2");
  words.partners = word("partners");
  words.partnersAxis = word("number of partners");
  words.dateAxis = word("date of the audit");
  words.followedBack = word("followed links back");
  words.partnerTitle = word("%1 in the audits of %2");
  words.baidu = word("Baidu");
  words.google = word("Google");
  words.outbound = word("Outbound");
  words.snapshotAge = word("Snapshot age");
  words.days = word("days");
  words.failedDay = word("failed");
  words.noAnswer = word("no answer");
  words.noAudits = word("No audit in the history yet.");
  // The table has ten words, so slots 0 to 9 are filled and the last six of the sixteen stay empty
  // strings.
  for (std::size_t stack = 0; stack < history::kSeriesStacks; ++stack) words.stacks[stack] = word(kStackWords[stack]);
  return words;
}

}  // namespace tevrak::report
