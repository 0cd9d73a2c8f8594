/*
 * Runs httpsPartners over one page of twelve anchors, the commented one included, of which three
 * pass its rules.
 */
#include "audit/https_partners.h"

#include <gtest/gtest.h>

namespace tevrak::audit {
namespace {

TEST(HttpsPartnersTest, TheHomePagesHttpsLinksUnderGetLinksRules) {
  const std::string page =
      R"(<a href="https://www.partner.example/">Partner <b>one</b></a>
         <a href="https://www.partner.example/again">twice</a>
         <a href="HTTPS://Other.example:8443/x?y">other</a>
         <a href="https://bbs.chayuan.example/">own</a>
         <a href="https://www.BAIDU.com/">search</a>
         <a href="https://beian.miit.gov.cn/">filing</a>
         <a href="https://known.example/">known over http too</a>
         <a href="https://nown.example/">part of a taken host</a>
         <a href="https://shop.known.example/">holds a taken host, as getLinks takes it</a>
         <a href="http://plain.example/">http, getLinks' own</a>
         <!-- <a href="https://commented.example/">c</a> -->
         <a href="https://">empty</a>)";
  // This partner makes known.example a taken host before the page is read, and the 2 below carries
  // its numbering on.
  const std::vector<PartnerLink> http = {{1, "http://known.example/", "K", "known.example"}};
  const std::vector<PartnerLink> found = httpsPartners(page, "chayuan.example", http, 2);
  // "nown.example" falls because it is part of "known.example"; "shop.known.example" is longer
  // than the taken text and stays.
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].index, 2);
  EXPECT_EQ(found[0].address, "https://www.partner.example/");
  EXPECT_EQ(found[0].anchorText, "Partner one");
  EXPECT_EQ(found[0].host, "www.partner.example");
  EXPECT_EQ(found[0].source, LinkSource::Https);
  EXPECT_EQ(found[1].index, 3);
  // Host and port are kept as written, capitals included, since the scheme is compared on a
  // lowered copy.
  EXPECT_EQ(found[1].host, "Other.example:8443");
  EXPECT_EQ(found[2].host, "shop.known.example");
  EXPECT_EQ(httpsHost("https://a.example#x"), "a.example");
}

}  // namespace
}  // namespace tevrak::audit
