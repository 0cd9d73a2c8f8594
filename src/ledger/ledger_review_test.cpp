/*
 * Checks the review on audit results built by hand, without any fetching. Two small factories make
 * partners and agreements with just the fields the review reads. One test runs a whole review with
 * a partner for each outcome, one covers a failed home page, and the last checks the comparison
 * functions directly.
 */
#include "ledger/ledger_review.h"

#include <gtest/gtest.h>

#include "ledger/agreement_fields.h"
#include "ledger/ledger_test_rule.h"

namespace tevrak::ledger {
namespace {

using audit::LedgerFinding;
using Findings = std::vector<LedgerFinding>;

// The address must contain "://", since the host is cut out from behind it up to the next slash. A
// link text stands for an anchor back, and nullopt for no link back.
audit::PartnerResult partner(const std::string& address, std::optional<std::string> backLinkText) {
  audit::PartnerResult result;
  result.link.address = address;
  const std::size_t start = address.find("://") + 3;
  result.link.host = address.substr(start, address.find('/', start) - start);
  result.backLinkAnchor = backLinkText.has_value();
  result.backLink = backLinkText.has_value();
  result.backLinkText = std::move(backLinkText);
  return result;
}

// The site is stored as given, without the domain rule, so tests pass it already reduced.
audit::Agreement agreement(std::string site, std::string theirAnchor, std::string page = "/") {
  audit::Agreement made;
  made.site = std::move(site);
  made.theirAnchor = std::move(theirAnchor);
  made.page = std::move(page);
  return made;
}

TEST(LedgerReviewTest, EachFindingFromLedgerAndAudit) {
  Ledger ledger;
  ledger.agreements = {agreement("shanshui.example", "茶园网"),          // www. on our page: the same partner
                       agreement("meishi.example", "茶园网"),            // we link its inner page, its link sits there
                       agreement("guqin.example", "茶园网"),             // links back with another text
                       agreement("shufa.example", "茶园网", "/index.html"),  // links back from its home page
                       agreement("taoci.example", "茶园网"),             // gives no link back at all
                       agreement("gone.example", "茶园网"),              // we dropped it
                       agreement("ignored.example", "")};               // left out of this audit, not dropped
  audit::AuditResult result;
  // The order matters: expected[] below and the index 3 for the redirect refer to these positions.
  result.partners = {partner("http://www.shanshui.example/", " 茶园网 "),
                     partner("http://meishi.example/caipu/", "茶园网"),
                     partner("http://guqin.example/", "茶叶"),
                     partner("http://shufa.example/", "茶园网"),
                     partner("http://taoci.example/", std::nullopt),
                     partner("http://stray.example/", "茶园网")};
  result.ignored.push_back(partner("http://ignored.example/", std::nullopt).link);
  // A redirect to the home page counts as the home page.
  result.partners[3].fetch.redirects = {{301, "http://shufa.example/index.html"}, {200, "http://shufa.example/"}};

  reviewLedger(ledger, "ledger.csv", result, testSiteRule);

  const Findings expected[] = {{},
                               {LedgerFinding::NotOnAgreedPage},
                               {LedgerFinding::AnchorChanged},
                               {},
                               {},
                               {LedgerFinding::NotInLedger}};
  for (std::size_t i = 0; i < result.partners.size(); ++i) {
    SCOPED_TRACE(result.partners[i].link.address);
    EXPECT_EQ(result.partners[i].ledger.findings, expected[i]);
    // Only the partner at index 5, the stray one, has no row in the ledger.
    EXPECT_EQ(result.partners[i].ledger.agreement.has_value(), i != 5);
  }
  ASSERT_TRUE(result.ledger);
  EXPECT_EQ(result.ledger->source, "ledger.csv");
  // The count covers the whole ledger, including the agreements without a checked partner.
  EXPECT_EQ(result.ledger->agreements, 7u);
  // ignored.example is missing from the partners too, but it is in the ignored list, so
  // gone.example alone counts as dropped.
  ASSERT_EQ(result.ledger->dropped.size(), 1u);
  EXPECT_EQ(result.ledger->dropped[0].site, "gone.example");
}

TEST(LedgerReviewTest, AHomePageThatFailedTellsNothing) {
  Ledger ledger;
  // With a working home page this agreement would be listed as dropped, because the result holds
  // no links.
  ledger.agreements = {agreement("gone.example", "茶园网")};
  ledger.rowErrors = {rowError(3, {"no site", {}})};
  audit::AuditResult result;
  result.homePageFailure = audit::HomePageFailure{};
  reviewLedger(ledger, "ledger.csv", result, testSiteRule);
  ASSERT_TRUE(result.ledger);
  EXPECT_TRUE(result.ledger->dropped.empty());
  // Row errors concern the ledger alone, so they are reported even when the audit failed.
  EXPECT_EQ(result.ledger->rowErrors.size(), 1u);
}

TEST(LedgerReviewTest, PagesAndAnchorTextsCompareAsAReaderSeesThem) {
  EXPECT_TRUE(samePage("/", "/index.html"));
  EXPECT_TRUE(samePage("/links/", "/links/default.asp"));
  EXPECT_FALSE(samePage("/", "/links/"));
  // The query is part of the page: "/?page=1" is not the home page.
  EXPECT_FALSE(samePage("/?page=1", "/"));
  EXPECT_TRUE(sameAnchorText("Tea  Garden", " tea garden\n"));
  EXPECT_FALSE(sameAnchorText("茶园网", "茶叶"));
  EXPECT_EQ(pathOfAddress("http://a.example"), "/");
  // The missing slash is supplied before the query, and the fragment is cut.
  EXPECT_EQ(pathOfAddress("http://a.example?x=1#y"), "/?x=1");
  EXPECT_EQ(pathOfAddress("https://a.example/b/c.html#top"), "/b/c.html");
}

}  // namespace
}  // namespace tevrak::ledger
