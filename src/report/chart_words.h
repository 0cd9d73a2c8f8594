// The words of the charts, in one language: titles, axes, legends and the
// labels of the stacks. The server draws each page in the language that
// its reader asks for, so the words are looked up for a language given,
// not the process's own.
#pragma once

#include <cstddef>
#include <string>

#include "report/report_language.h"

namespace tevrak::report {

struct ChartWords {
  ReportLanguage language = ReportLanguage::English;
  std::string siteTitle;     // "Partners by verdict in the last %1 audits of %2"
  std::string partners;      // "partners", after a count
  std::string partnersAxis;  // "number of partners"
  std::string dateAxis;      // "date of the audit"
  std::string followedBack;  // "followed links back"
  std::string partnerTitle;  // "%1 in the audits of %2"
  std::string baidu, google, outbound, snapshotAge;
  std::string days;        // "days"
  std::string failedDay;   // "failed"
  std::string noAnswer;    // "no answer"
  std::string noAudits;    // "No audit in the history yet."
  std::string stacks[16];  // by stack, as history::stackName

  const std::string& stack(std::size_t index) const { return stacks[index < 16 ? index : 15]; }
};

ChartWords chartWords(ReportLanguage language);

}  // namespace tevrak::report
