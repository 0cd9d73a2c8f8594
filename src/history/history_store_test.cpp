/*
 * These tests drive the history store against real SQLite files, each made in a temporary folder
 * of its own; only the tally test needs no file. Two builders give a complete, healthy partner and
 * an audit around it, and a test changes just the fields it is about before recording. What was
 * recorded is then read back through the store's queries. Files the store would not write itself,
 * such as an old schema or another program's data, are made through the internal database class,
 * which must be closed again before the store opens them.
 */
#include "history/history_store.h"

#include <gtest/gtest.h>

#include <fstream>

#include "automation/automation_error.h"
#include "sqlite_database.h"
#include "sqlite_statement.h"
#include "testing/temporary_folder.h"

namespace tevrak::history {
namespace {

namespace fs = std::filesystem;
using automation::AutomationError;
using testing::TemporaryFolder;

// A healthy partner whose page answered and links back. The failure, its code, the nofollow mark,
// the failing-since time and the back link's text are not set, so a test can expect them to be
// absent. The position is part of the table's key, so partners recorded in one audit need
// different ones.
PartnerRecord partnerOf(const std::string& host, int position) {
  PartnerRecord partner;
  partner.position = position;
  partner.host = host;
  partner.address = "http://" + host + "/";
  partner.anchorText = "古琴 " + host;
  partner.verdict = "ok";
  partner.outcome = "page";
  partner.httpStatus = 200;
  partner.milliseconds = 42;
  partner.backLink = true;
  partner.backLinkAnchor = true;
  partner.outboundLinks = 12;
  partner.baidu = "1234";
  partner.kz = "2026-12-1";
  partner.guge = "not much request";
  partner.pr = "<iframe src='x'></iframe>";
  return partner;
}

// The end is derived from the start, 5000 ms later: an audit started at 1000 ends at 6000, which
// the round trip below expects. The id is not set here, because record() fills it in.
AuditRecord auditOf(const std::string& domain, Milliseconds started, std::vector<PartnerRecord> partners) {
  AuditRecord audit;
  audit.domain = domain;
  audit.started = started;
  audit.ended = started + 5000;
  audit.options = R"({"jobs":16})";
  audit.version = "1.0.0";
  audit.partners = std::move(partners);
  return audit;
}

TEST(HistoryStoreTest, RecordsEveryFieldAndReadsItBack) {
  const TemporaryFolder folder("history");
  const fs::path file = folder.path() / "deeper" / "history.sqlite";
  // The second partner is the counterpart of the healthy one: what that one has is mostly taken
  // away here, and what it lacks is set. Between them the two take many of the optional columns
  // through both NULL and a value.
  PartnerRecord dead = partnerOf("taoci.example", 2);
  dead.verdict = "failed";
  dead.outcome = "request-failed";
  dead.httpStatus.reset();
  dead.failure = "Couldn't connect to server";
  dead.failureCode = "0x80072EFD";
  // Two hops, so that the order within the stored list is checked too: the 302 must come back
  // second.
  dead.redirects = {{301, "http://taoci.example/"}, {302, "http://old.taoci.example/"}};
  dead.backLink.reset();
  dead.backLinkAnchor = false;
  dead.nofollow = "ugc nofollow";
  dead.outboundLinks.reset();
  dead.baidu.reset();
  dead.failures = {{"baidu", "0x800A005B", "Object variable not set"}};
  dead.failingSince = 1000;
  PartnerRecord ignored = partnerOf("ignored.example", 3);
  ignored.coverage = Coverage::Ignored;
  AuditRecord audit = auditOf("chayuan.example", 1000, {partnerOf("guqin.example", 1), dead, ignored});
  audit.interrupted = true;
  audit.partners[0].backLinkText = "茶园网";
  audit.partners[0].ledgerFindings = {"anchor-changed", "not-on-agreed-page"};
  // This list is itself optional. No list is stored as NULL and an empty one as "[]", so the two
  // stay apart.
  audit.ledgerDropped = std::vector<std::string>{"gone.example"};
  {
    // The block closes this store before the file is opened again, so the values compared below
    // come from the file and not from an open connection.
    HistoryStore store = HistoryStore::open(file);
    EXPECT_EQ(store.record(audit, 0), 1);
    EXPECT_EQ(audit.id, 1);
  }
  HistoryStore store = HistoryStore::open(file);
  const std::optional<AuditRecord> back = store.audit(1);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->domain, "chayuan.example");
  EXPECT_EQ(back->started, 1000);
  EXPECT_EQ(back->ended, 6000);
  EXPECT_EQ(back->options, R"({"jobs":16})");
  EXPECT_EQ(back->version, "1.0.0");
  EXPECT_TRUE(back->interrupted);
  ASSERT_EQ(back->partners.size(), 3u);
  const PartnerRecord& first = back->partners[0];
  EXPECT_EQ(first.anchorText, "古琴 guqin.example");
  EXPECT_EQ(first.httpStatus, 200);
  EXPECT_EQ(first.milliseconds, 42);
  // Compared with true on purpose: testing the optional itself would only show that a value is
  // there, and would pass for a stored false as well.
  EXPECT_EQ(first.backLink, true);
  EXPECT_TRUE(first.backLinkAnchor);
  EXPECT_FALSE(first.nofollow);
  EXPECT_EQ(first.outboundLinks, 12);
  EXPECT_EQ(first.kz, "2026-12-1");
  EXPECT_EQ(first.guge, "not much request");
  EXPECT_EQ(first.pr, "<iframe src='x'></iframe>");
  EXPECT_FALSE(first.failingSince);
  const PartnerRecord& second = back->partners[1];
  EXPECT_EQ(second.verdict, "failed");
  EXPECT_EQ(second.outcome, "request-failed");
  EXPECT_FALSE(second.httpStatus);
  EXPECT_EQ(second.failure, "Couldn't connect to server");
  EXPECT_EQ(second.failureCode, "0x80072EFD");
  ASSERT_EQ(second.redirects.size(), 2u);
  EXPECT_EQ(second.redirects[1].status, 302);
  EXPECT_EQ(second.redirects[1].address, "http://old.taoci.example/");
  EXPECT_TRUE(first.redirects.empty());
  EXPECT_FALSE(first.failureCode);
  // Here the test is for absence: a link back that could not be looked for must come back unknown,
  // not as false. The plain flag on the next line has no such third state.
  EXPECT_FALSE(second.backLink);
  EXPECT_FALSE(second.backLinkAnchor);
  EXPECT_EQ(second.nofollow, "ugc nofollow");
  EXPECT_FALSE(second.outboundLinks);
  EXPECT_FALSE(second.baidu);
  ASSERT_EQ(second.failures.size(), 1u);
  EXPECT_EQ(second.failures[0].method, "baidu");
  EXPECT_EQ(second.failures[0].code, "0x800A005B");
  EXPECT_EQ(second.failures[0].description, "Object variable not set");
  EXPECT_EQ(second.failingSince, 1000);
  EXPECT_EQ(back->partners[2].coverage, Coverage::Ignored);
  EXPECT_EQ(first.backLinkText, "茶园网");
  EXPECT_FALSE(second.backLinkText);
  EXPECT_EQ(first.ledgerFindings, (std::vector<std::string>{"anchor-changed", "not-on-agreed-page"}));
  EXPECT_TRUE(second.ledgerFindings.empty());
  EXPECT_EQ(back->ledgerDropped, (std::vector<std::string>{"gone.example"}));
  // An id that was never recorded gives an empty result and no exception.
  EXPECT_FALSE(store.audit(2));
}

// The audit of b.example lies between the two of a.example, both in time and in id, so a query
// that forgot the domain would return it.
TEST(HistoryStoreTest, FindsEachSitesAuditsInTheirOrder) {
  const TemporaryFolder folder("history");
  HistoryStore store = HistoryStore::open(folder.path() / "history.sqlite");
  PartnerRecord lost = partnerOf("guqin.example", 1);
  lost.backLink = false;
  lost.verdict = "no-back-link";
  AuditRecord first = auditOf("a.example", 1000, {partnerOf("guqin.example", 1), partnerOf("shufa.example", 2)});
  AuditRecord other = auditOf("b.example", 1500, {partnerOf("guqin.example", 1)});
  AuditRecord second = auditOf("a.example", 2000, {lost});
  store.record(first, 0);
  store.record(other, 0);
  // The change count comes from the caller and is stored as given. The 2 stands for guqin.example
  // losing its link back and shufa.example being gone from the list.
  store.record(second, 2);

  EXPECT_EQ(store.latestAudit("a.example")->id, second.id);
  // The bound is exclusive: before 2000 the audit started at 2000 does not count, so the one of
  // 1000 is found. Before 1000 there is nothing left, which the next line checks.
  EXPECT_EQ(store.latestAudit("a.example", 2000)->id, first.id);
  EXPECT_FALSE(store.latestAudit("a.example", 1000));
  EXPECT_FALSE(store.latestAudit("c.example"));
  EXPECT_EQ(store.auditBefore(second)->id, first.id);
  EXPECT_FALSE(store.auditBefore(first));

  const std::vector<AuditListing> listings = store.audits("a.example");
  ASSERT_EQ(listings.size(), 2u);
  EXPECT_EQ(listings[0].id, first.id);
  EXPECT_EQ(listings[0].tally.partners, 2);
  EXPECT_EQ(listings[0].tally.linkingBack, 2);
  // The tally is worked out from the partners at recording: the second audit has one partner, and
  // its link back is lost.
  EXPECT_EQ(listings[1].tally.linkingBack, 0);
  EXPECT_EQ(listings[1].changes, 2);

  const std::vector<PartnerMoment> timeline = store.timeline("a.example", "guqin.example");
  ASSERT_EQ(timeline.size(), 2u);
  EXPECT_EQ(timeline[0].auditId, first.id);
  EXPECT_EQ(timeline[0].partner.verdict, "ok");
  EXPECT_EQ(timeline[1].started, 2000);
  EXPECT_EQ(timeline[1].partner.verdict, "no-back-link");
  EXPECT_TRUE(store.timeline("a.example", "nobody.example").empty());
}

// A recording is all or nothing, also when it fails after rows have been written.
TEST(HistoryStoreTest, AFailedRecordingLeavesNothingBehind) {
  const TemporaryFolder folder("history");
  HistoryStore store = HistoryStore::open(folder.path() / "history.sqlite");
  // Two partners at one position break the table's key half way through.
  AuditRecord broken = auditOf("a.example", 1000, {partnerOf("x.example", 1), partnerOf("y.example", 1)});
  // By the time the second partner is refused, the audit's own row and the first partner are
  // already inserted. Only undoing the whole transaction leaves the list of audits empty, as the
  // next line expects.
  EXPECT_THROW(store.record(broken, 0), AutomationError);
  EXPECT_TRUE(store.audits("a.example").empty());
  // The same store must work on after the failure: a transaction left open would spoil this second
  // recording.
  AuditRecord good = auditOf("a.example", 2000, {partnerOf("x.example", 1)});
  store.record(good, 0);
  EXPECT_EQ(store.audits("a.example").size(), 1u);
}

// "Link back" counts as the audit's headline does: followed anchors on
// pages that answered, robots.txt leaving them to the crawlers.
TEST(HistoryStoreTest, TheTallyCountsFollowedLinksBackAsTheAuditDoes) {
  // Sets just the four fields that vary between the cases. All these partners share position 1,
  // which does no harm because this audit is never stored.
  const auto checked = [](const char* verdict, bool backLink, bool anchor, std::optional<std::string> nofollow) {
    PartnerRecord partner = partnerOf("p.example", 1);
    partner.verdict = verdict;
    partner.backLink = backLink;
    partner.backLinkAnchor = anchor;
    partner.nofollow = std::move(nofollow);
    return partner;
  };
  // Eight partners, of which five fall under a count: two followed, two nofollow, one failed. The
  // script-only and text-only ones have a link back but no anchor, and the last has neither, so
  // these three count as partners only. The failed one has both flags set and still must not count
  // as linking back.
  AuditRecord audit = auditOf("a.example", 1000,
                              {checked("ok", true, true, {}), checked("link-farm", true, true, {}),
                               checked("nofollow", true, true, "nofollow"), checked("nofollow", true, true, {}),
                               checked("script-only", true, false, {}), checked("text-only", true, false, {}),
                               checked("failed", true, true, {}), checked("no-back-link", false, false, {})});
  const AuditTally tally = tallyOf(audit);
  EXPECT_EQ(tally.partners, 8);
  EXPECT_EQ(tally.linkingBack, 2);  // ok and link farm
  EXPECT_EQ(tally.nofollow, 2);     // rel, and robots.txt (no rel mark, verdict nofollow)
  EXPECT_EQ(tally.failed, 1);
}

// SQLite's own limit on a file's pages fails a write as a full disk does.
TEST(HistoryStoreTest, AFullDiskIsSaidSoWithTheFile) {
  const TemporaryFolder folder("history");
  const std::filesystem::path file = folder.path() / "full.sqlite";
  // The limit set by max_page_count belongs to the connection and is not kept in the file, so the
  // same connection must do the failing write.
  internal::SqliteDatabase database(file, internal::OpenMode::Create);
  database.execute("CREATE TABLE t (x BLOB); PRAGMA max_page_count = 2");
  try {
    // With SQLite's usual pages of 4096 bytes, two pages hold 8192 bytes, far less than the 100000
    // asked for.
    database.execute("INSERT INTO t VALUES (zeroblob(100000))");
    ADD_FAILURE() << "the write went through";
  } catch (const AutomationError& error) {
    // The text is compared up to the opening bracket only; the detail that follows it is not
    // pinned down.
    EXPECT_TRUE(error.description().starts_with("the disk is full: cannot write " + file.string() + " ("))
        << error.description();
  }
}

// The first schema exactly as it was released; a history written then must
// open with every audit in it.
constexpr const char* kFirstSchema = R"sql(
CREATE TABLE audits (id INTEGER PRIMARY KEY, domain TEXT NOT NULL, started_ms INTEGER NOT NULL,
  ended_ms INTEGER NOT NULL, options TEXT NOT NULL, version TEXT NOT NULL, interrupted INTEGER NOT NULL);
CREATE TABLE partners (audit_id INTEGER NOT NULL REFERENCES audits(id) ON DELETE CASCADE,
  position INTEGER NOT NULL, host TEXT NOT NULL, address TEXT NOT NULL, anchor_text TEXT NOT NULL,
  coverage TEXT NOT NULL, verdict TEXT NOT NULL, outcome TEXT NOT NULL, http_status INTEGER, failure TEXT,
  milliseconds INTEGER NOT NULL, back_link INTEGER, back_link_anchor INTEGER NOT NULL, nofollow TEXT,
  outbound_links INTEGER, baidu TEXT, kz TEXT, guge TEXT, pr TEXT, failures TEXT NOT NULL,
  failing_since_ms INTEGER, PRIMARY KEY (audit_id, position)) WITHOUT ROWID;
PRAGMA application_id = 1414943307;
PRAGMA user_version = 1;
INSERT INTO audits VALUES (1, 'a.example', 1000, 2000, '{}', '1.0.0', 0);
INSERT INTO audits VALUES (2, 'a.example', 3000, 4000, '{}', '1.0.0', 0);
INSERT INTO partners VALUES (1, 1, 'guqin.example', 'http://guqin.example/', '古琴', 'checked', 'ok', 'page',
  200, NULL, 10, 1, 1, NULL, 5, '100', '2026-12-1', '7', 'E', '[]', NULL);
INSERT INTO partners VALUES (1, 2, 'taoci.example', 'http://taoci.example/', '陶瓷', 'checked', 'ok', 'page',
  200, NULL, 10, 1, 1, NULL, 5, '100', '2026-12-1', '7', 'E', '[]', NULL);
INSERT INTO partners VALUES (2, 1, 'guqin.example', 'http://guqin.example/', '古琴', 'checked', 'no-back-link',
  'page', 200, NULL, 10, 0, 0, NULL, 5, '100', '2026-12-1', '7', 'E', '[]', NULL);
)sql";

// Brings a file of schema 1 up to the present one by merely opening it, then checks old rows, new
// columns and further recording.
TEST(HistoryStoreTest, MigratesAHistoryOfTheFirstSchema) {
  const TemporaryFolder folder("history");
  const fs::path file = folder.path() / "history.sqlite";
  {
    internal::SqliteDatabase database(file, internal::OpenMode::Create);
    // The script runs on a bare connection, since the store would create its present schema
    // instead. The block closes the connection before the store opens the file.
    database.execute(kFirstSchema);
  }
  HistoryStore store = HistoryStore::open(file);
  const std::vector<AuditListing> listings = store.audits("a.example");
  ASSERT_EQ(listings.size(), 2u);
  // The first schema has no columns for these counts, so the right numbers show that they were
  // worked out from the stored partners.
  EXPECT_EQ(listings[0].tally.partners, 2);
  EXPECT_EQ(listings[0].tally.linkingBack, 2);
  // The first audit of a site has none before it to differ from, so its count is 0.
  EXPECT_EQ(listings[0].changes, 0);
  EXPECT_EQ(listings[1].tally.partners, 1);
  EXPECT_EQ(listings[1].tally.linkingBack, 0);
  EXPECT_EQ(listings[1].changes, 2);  // guqin lost the link back, taoci is gone
  EXPECT_EQ(store.audit(2)->partners.at(0).anchorText, "古琴");
  AuditRecord third = auditOf("a.example", 5000, {partnerOf("guqin.example", 1)});
  // The two old audits hold ids 1 and 2, so the new one gets 3.
  EXPECT_EQ(store.record(third, 1), 3);
  {
    // A second connection, read-only, looks at the file while the store is still open.
    internal::SqliteDatabase database(file, internal::OpenMode::ReadOnly);
    internal::SqliteStatement version(database, "PRAGMA user_version");
    ASSERT_TRUE(version.step());
    // The schema number has gone from the script's 1 to 4, the highest this program knows.
    EXPECT_EQ(version.integer(0), 4);
  }
  // Opening again finds nothing to do.
  EXPECT_EQ(HistoryStore::open(file).audits("a.example").size(), 3u);
}

TEST(HistoryStoreTest, RefusesAFileItCannotUseAndLeavesItAlone) {
  // The name labels a failing case, make writes the unusable file at the path it is given, and
  // expected is a part of the error's text.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"text", [](const fs::path& file) { std::ofstream(file, std::ios::binary) << "partners:\nguqin.example\n"; },
       "file is not a database"},
      {"a truncated database",
       [](const fs::path& file) {
         // The length 16 is needed because the signature ends in a zero byte, which a string made
         // without a length would drop. With the 84 bytes after it the file has 100, just the size
         // of SQLite's header, and no page content follows.
         std::ofstream(file, std::ios::binary) << std::string("SQLite format 3\0", 16) << std::string(84, '\x01');
       },
       "as the audit history"},
      {"another program's database",
       [](const fs::path& file) {
         internal::SqliteDatabase database(file, internal::OpenMode::Create);
         database.execute("CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine')");
       },
       "not an audit history of tevrak"},
      {"a newer schema",
       [](const fs::path& file) {
         internal::SqliteDatabase database(file, internal::OpenMode::Create);
         // The application id is the one in the first schema above, so the file passes for an
         // audit history and is refused for its version alone: 9 against 4.
         database.execute(
             "CREATE TABLE audits (id INTEGER PRIMARY KEY, later TEXT);"
             "PRAGMA application_id = 1414943307; PRAGMA user_version = 9");
       },
       "written by a newer tevrak (history schema 9; this one knows up to 4)"},
  };
  for (const Case& testCase : cases) {
    const TemporaryFolder folder("history");
    const fs::path file = folder.path() / "history.sqlite";
    testCase.make(file);
    // Taken before the attempt, to compare with the bytes afterwards.
    const std::string bytes = testing::readWholeFile(file);
    try {
      HistoryStore::open(file);
      // Reached only when open() did not throw.
      ADD_FAILURE() << testCase.name << ": opened";
    } catch (const AutomationError& error) {
      EXPECT_NE(error.description().find(file.string()), std::string::npos) << error.description();
      EXPECT_NE(error.description().find(testCase.expected), std::string::npos) << error.description();
    }
    EXPECT_EQ(testing::readWholeFile(file), bytes) << testCase.name;
    // One entry means the file alone: a refused open must not leave a journal, -wal or -shm file
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1) << testCase.name;
  }
}

// A file of no bytes is an empty database to SQLite, so it is taken over and not refused like the
// foreign files above. The audit has no partners, which is allowed too.
TEST(HistoryStoreTest, AnEmptyFileBecomesAHistory) {
  const TemporaryFolder folder("history");
  const fs::path file = folder.path() / "history.sqlite";
  std::ofstream(file).close();
  HistoryStore store = HistoryStore::open(file);
  AuditRecord audit = auditOf("a.example", 1000, {});
  EXPECT_EQ(store.record(audit, 0), 1);
}

TEST(HistoryStoreTest, AFolderInTheWayIsAClearError) {
  const TemporaryFolder folder("history");
  const fs::path file = folder.path() / "history.sqlite";
  // Makes the history's own path a folder.
  fs::create_directories(file);
  try {
    HistoryStore::open(file);
    ADD_FAILURE() << "opened";
  } catch (const AutomationError& error) {
    EXPECT_NE(error.description().find(file.string()), std::string::npos) << error.description();
  }
}

}  // namespace
}  // namespace tevrak::history
