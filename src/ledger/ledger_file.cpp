/*
 * Turns the bytes of a ledger into agreements and row errors. A file is read up to a size cap,
 * decoded to text and passed to the CSV or the TOML reader, and both bring a row into the same set
 * of cells. The rows they can split go to one builder, which makes the agreements and refuses
 * repeated sites. A fault in a row is recorded and reading goes on, while a fault of the whole
 * file is thrown as AutomationError.
 */
#include "ledger/ledger_file.h"

#include <toml++/toml.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "automation/automation_error.h"
#include "automation/variant_coerce.h"
#include "ledger/agreement_fields.h"
#include "ledger/csv_records.h"
#include "ledger/ledger_text.h"
#include "report/report_language.h"

namespace tevrak::ledger {

namespace {

using automation::AutomationError;

// Adds the row's agreement, or its error; a second row for a site already
// agreed is an error, since the two could not both hold.
class LedgerBuilder {
 public:
  // Only a reference to the rule is kept, so the rule must outlive the builder.
  explicit LedgerBuilder(const SiteRule& siteRule) : siteRule_(siteRule) {}

  void add(const AgreementFields& fields) {
    // The limit counts accepted agreements, so rows that failed do not use it up. The first row
    // past it records one error, and full_ keeps the later ones silent.
    if (ledger_.agreements.size() >= kMostAgreements) {
      if (!full_) {
        fail(fields.line, {report::trLater("more than %1 partners; the rest is left out"),
                           {std::to_string(kMostAgreements)}});
      }
      full_ = true;
      return;
    }
    // A row that fails here never enters lines_, so a later sound row can still claim the same
    // site.
    auto made = agreementOf(fields, siteRule_);
    if (auto* fault = std::get_if<RowFault>(&made)) return fail(fields.line, std::move(*fault));
    auto& agreement = std::get<audit::Agreement>(made);
    // emplace leaves an existing entry untouched, so for a repeated site it yields the earlier
    // row's line for the message, and the earlier agreement stays in force.
    const auto [at, fresh] = lines_.emplace(agreement.site, agreement.line);
    if (!fresh) {
      return fail(fields.line, {report::trLater("the site %1 is agreed already on line %2"),
                                {agreement.site, std::to_string(at->second)}});
    }
    ledger_.agreements.push_back(std::move(agreement));
  }

  void fail(int line, RowFault fault) { ledger_.rowErrors.push_back(rowError(line, std::move(fault))); }

  // Moves the result out, so this has to be the last call on the builder.
  Ledger take() { return std::move(ledger_); }

 private:
  const SiteRule& siteRule_;
  Ledger ledger_;
  std::map<std::string, int> lines_;
  bool full_ = false;
};

bool isComment(const CsvRecord& record) {
  return !record.fields.empty() && record.fields.front().starts_with("#");
}

Ledger readCsv(std::string_view text, const SiteRule& siteRule) {
  LedgerBuilder builder(siteRule);
  // Room for the header, comments and the rows that fail beside the most
  // agreements used; the builder says when the file holds more.
  std::vector<CsvRecord> records = readCsvRecords(text, 2 * kMostAgreements + 2);
  // The order used when no header is found. An empty optional marks a column whose cells are
  // ignored.
  std::vector<std::optional<Column>> columns(std::begin(kColumns), std::end(kColumns));
  std::size_t first = 0;
  while (first < records.size() && isComment(records[first])) ++first;
  if (first < records.size()) {
    const CsvRecord& header = records[first];
    std::vector<std::optional<Column>> named;
    bool hasSite = false;
    for (const std::string& cell : header.fields) {
      named.push_back(columnNamed(cell));
      hasSite = hasSite || named.back() == Column::Site;
    }
    // A record is taken as the header only if one of its cells names the site column. Otherwise it
    // is read as the first row of data, in the default order.
    if (hasSite) {
      columns = std::move(named);
      ++first;
    }
  }
  for (std::size_t i = first; i < records.size(); ++i) {
    const CsvRecord& record = records[i];
    // Tested before the fault, so a comment line that split badly raises no error.
    if (isComment(record)) continue;
    if (record.fault) {
      builder.fail(record.line, {record.fault, {}});
      continue;
    }
    AgreementFields fields;
    fields.line = record.line;
    bool extra = false;
    for (std::size_t f = 0; f < record.fields.size(); ++f) {
      if (f >= columns.size()) {
        // Empty cells past the last column are tolerated. Under the header "site,date", the row
        // "a.example,2026-01-01,," passes this check, while "a.example,2026-01-01,x" is refused.
        extra = extra || !record.fields[f].empty();
        continue;
      }
      if (columns[f]) fields.cells[static_cast<std::size_t>(*columns[f])] = record.fields[f];
    }
    if (extra) {
      builder.fail(record.line, {report::trLater("more cells than the %1 columns"), {std::to_string(columns.size())}});
      continue;
    }
    builder.add(fields);
  }
  return builder.take();
}

// Keys must match exactly, case included: "Site" is not a known key.
std::optional<Column> keyColumn(std::string_view key) {
  static constexpr std::pair<const char*, Column> kKeys[] = {
      {"site", Column::Site}, {"their-anchor", Column::TheirAnchor}, {"our-anchor", Column::OurAnchor},
      {"page", Column::Page}, {"date", Column::Date},                {"contact", Column::Contact},
      {"note", Column::Note}};
  for (const auto& [name, column] : kKeys) {
    if (key == name) return column;
  }
  return std::nullopt;
}

Ledger readToml(std::string_view text, const SiteRule& siteRule) {
  toml::table table;
  try {
    table = toml::parse(text);
  } catch (const toml::parse_error& error) {
    std::ostringstream where;
    where << "line " << error.source().begin.line << ": " << error.description();
    throw AutomationError::invalidArgument(where.str());
  }
  LedgerBuilder builder(siteRule);
  // A stray top-level entry is recorded, but the partner rows are still read.
  for (const auto& [name, node] : table) {
    if (name.str() != "partner") {
      builder.fail(static_cast<int>(node.source().begin.line),
                   {report::trLater("no table is called %1"), {std::string(name.str())}});
    }
  }
  // Looking up a key this way adds nothing to the table, so contains() below can still tell a
  // missing key, which gives no error, from one of the wrong kind, such as a single [partner]
  // table.
  const toml::array* partners = table["partner"].as_array();
  if (!partners) {
    if (table.contains("partner")) builder.fail(1, {report::trLater("partner must be [[partner]] tables"), {}});
    return builder.take();
  }
  for (const toml::node& item : *partners) {
    const int line = static_cast<int>(item.source().begin.line);
    const toml::table* partner = item.as_table();
    if (!partner) {
      builder.fail(line, {report::trLater("partner must be [[partner]] tables"), {}});
      continue;
    }
    AgreementFields fields;
    fields.line = line;
    std::optional<RowFault> fault;
    // toml++ keeps a table's keys sorted, and the first fault ends the loop. A row with the
    // unknown keys "weight" and "colour" is therefore reported for "colour", whichever was written
    // first.
    for (const auto& [key, value] : *partner) {
      const auto column = keyColumn(key.str());
      if (!column) {
        fault = RowFault{report::trLater("no key is called %1"), {std::string(key.str())}};
        break;
      }
      // A TOML date is written back as text such as 2026-03-05, so the builder handles it like a
      // quoted one. A date with a time is another TOML type and ends in the error below.
      if (const auto* date = value.as_date()) {
        std::ostringstream formatted;
        formatted << date->get();
        fields.cells[static_cast<std::size_t>(*column)] = formatted.str();
      } else if (const auto* string = value.as_string()) {
        fields.cells[static_cast<std::size_t>(*column)] = string->get();
      } else {
        fault = RowFault{report::trLater("%1 must be a text"), {std::string(key.str())}};
        break;
      }
    }
    if (fault) {
      builder.fail(line, std::move(*fault));
      continue;
    }
    builder.add(fields);
  }
  return builder.take();
}

}  // namespace

LedgerFormat ledgerFormatOf(const std::filesystem::path& file) {
  return automation::toLowerAscii(file.extension().string()) == ".toml" ? LedgerFormat::Toml : LedgerFormat::Csv;
}

Ledger readLedger(std::string_view bytes, LedgerFormat format, const SiteRule& siteRule) {
  // Measured on the raw bytes, before any decoding work is spent on them.
  if (bytes.size() > kLargestLedger) {
    throw AutomationError::invalidArgument("a ledger of more than " + std::to_string(kLargestLedger / (1024 * 1024)) +
                                           " MiB");
  }
  const std::string text = ledgerText(bytes);
  return format == LedgerFormat::Toml ? readToml(text, siteRule) : readCsv(text, siteRule);
}

Ledger readLedgerFile(const std::filesystem::path& file, const SiteRule& siteRule) {
  // With an error code the test does not throw. A path that cannot be examined counts as no
  // folder, and the open below reports it.
  std::error_code ignored;
  if (std::filesystem::is_directory(file, ignored)) {
    throw AutomationError::invalidArgument(file.string() + ": is a folder, not a ledger");
  }
  // Binary mode keeps line ends and UTF-16 bytes exactly as stored.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw AutomationError::invalidArgument(file.string() + ": cannot be read");
  std::string bytes;
  // One byte past the limit is enough to tell that the file is too large.
  bytes.resize(kLargestLedger + 1);
  // A file shorter than the buffer sets the end and fail bits, which is the normal case here. The
  // length therefore comes from gcount(), and only bad() counts as a read error.
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (in.bad()) throw AutomationError::invalidArgument(file.string() + ": cannot be read");
  // readLedger does not know which file its bytes came from, so the path is put in front of its
  // message here.
  try {
    return readLedger(bytes, ledgerFormatOf(file), siteRule);
  } catch (const AutomationError& error) {
    throw AutomationError::invalidArgument(file.string() + ": " + error.description());
  }
}

}  // namespace tevrak::ledger
