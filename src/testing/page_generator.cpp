/*
 * Builds pages by feeding draws from a fixed-seed Random into a PageText, which collects UTF-8 and
 * counts the bytes that text takes in the page's charset. portalPage() joins a head, sections and
 * a foot; the other generators repeat small fragments until the count nears the wanted size. Each
 * generator seeds a Random of its own, so no call depends on the calls before it. Every draw moves
 * the sequence on, so adding or removing one changes the text that follows. A GBK page stays UTF-8
 * until encodeGbk() converts it.
 */
#include "testing/page_generator.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "automation/automation_error.h"
#include "platform/iconv_descriptor.h"

namespace tevrak::testing {

namespace {

// Common characters of Chinese news text, all in GB2312.
constexpr std::string_view kHanzi =
    "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后多"
    "定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合还因由"
    "其些然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结解问意"
    "建月公无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统"
    "接知较将组见计别她手角期根论运农指几九区强放决西被干做必战先回则任取据处队南给色光门即保治北造百规热领七海口东导"
    "器压志世金增争济阶油思术极交受联什认六共权收证改清美再采转更单风切打白教速花带安场身车例真务具万每目至达走积示议"
    "声报斗完类八离华名确才科张信马节话米整空元况今集温传土许步群广石记需段研界拉林律叫且究观越织装影算低持音众书布复"
    "容儿须际商非验连断深难近矿千周委素技备半办青省列习响约支般史感劳便团往酸历市克何除消构府称太准精值号率族维划选标"
    "写存候毛亲快效斯院查江型眼王按格养易置派层片始却专状育厂京识适属圆包火住调满县局照参红细引听该铁价严龙飞";

// Hosts that the harvest always drops: the filing registry, the search
// engines and the statistics counters.
constexpr std::array<std::string_view, 6> kListedHosts = {"beian.miit.gov.cn", "www.google.com", "www.google.cn",
                                                          "www.baidu.com",     "s11.cnzz.com",   "js.users.51.la"};

constexpr std::array<std::string_view, 14> kOwnSubdomains = {
    "www", "news", "sports", "ent", "finance", "tech", "auto", "house", "edu", "travel", "bbs", "blog", "v", "games"};

// partnerHost() joins two or three of these. None holds a digit, so the index that follows them in
// a host name stays readable as a number.
constexpr std::array<std::string_view, 20> kSyllables = {"hao",  "xin", "wen",  "tian", "di",  "hua", "long",
                                                         "feng", "yun", "shan", "hai",  "jin", "bao", "kang",
                                                         "ming", "zhi", "le",   "you",  "qi",  "an"};

constexpr std::array<std::string_view, 6> kTopLevels = {".com", ".net", ".cn", ".com.cn", ".org", ".cc"};

constexpr std::size_t kPartnerCount = 400;
// The other generators add 1, 2 or 3 to this, so that their pages do not repeat the portal page's
// draws.
constexpr std::uint64_t kSeed = 0x5EED'2024'0612'0001;

// splitmix64: small, fast and the same on every machine.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    // Unsigned arithmetic wraps at 64 bits, which the algorithm relies on. Only the sum goes back
    // into the state; the shifts and products below work on the copy.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // bound must not be 0. The remainder favours low values slightly, by an amount that does not
  // matter for bounds this small.
  std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }
  // Both ends are included: between(2, 3) is 2 + below(2), so 2 or 3. low must not exceed high,
  // because the subtraction is unsigned.
  std::size_t between(std::size_t low, std::size_t high) { return low + below(high - low + 1); }
  // chance(25) is true for the draws 0 to 24 out of 0 to 99; 0 is never true and 100 always is.
  bool chance(unsigned percent) { return below(100) < percent; }

 private:
  std::uint64_t state_;
};

// The text and its length in the page's charset: one byte for ASCII, two
// in GBK (three in UTF-8) for each Chinese character.
class PageText {
 public:
  explicit PageText(PageCharset charset) : charset_(charset) {}

  void ascii(std::string_view text) {
    text_ += text;
    encodedSize_ += text.size();
  }
  // Takes only characters of three UTF-8 bytes, since the GBK length is worked out from the byte
  // count: 9 bytes are 3 characters and count as 6. Mixed text has to be split between this and
  // ascii(), as pageFoot() does.
  void hanzi(std::string_view text) {
    text_ += text;
    encodedSize_ += charset_ == PageCharset::Gbk ? text.size() / 3 * 2 : text.size();
  }
  std::size_t encodedSize() const noexcept { return encodedSize_; }
  // Moves the text out but leaves the count as it was, so this is the last call on a PageText.
  std::string take() { return std::move(text_); }

 private:
  PageCharset charset_;
  std::string text_;
  std::size_t encodedSize_ = 0;
};

// The index counts characters, not bytes: index 2 gives bytes 6 to 8. This works because each
// character of kHanzi takes three bytes in UTF-8.
std::string_view hanziAt(std::size_t index) { return kHanzi.substr(index * 3, 3); }

// Draws the length first and then each character on its own, so characters may repeat.
// words(random, 2, 4) gives 6 to 12 bytes of UTF-8.
std::string words(Random& random, std::size_t low, std::size_t high) {
  std::string text;
  const std::size_t count = random.between(low, high);
  for (std::size_t i = 0; i < count; ++i) text += hanziAt(random.below(kHanzi.size() / 3));
  return text;
}

std::string partnerHost(std::size_t index) {
  // Seeded from the index alone, so partner 7 has the same name whichever page asks for it, and
  // making names takes no draws from the page's own Random.
  Random random(kSeed ^ (index * 0x100000001B3ULL));
  std::string host = random.chance(80) ? "www." : (random.chance(50) ? "bbs." : "blog.");
  const std::size_t syllables = random.between(2, 3);
  for (std::size_t i = 0; i < syllables; ++i) host += kSyllables[random.below(kSyllables.size())];
  // The index keeps hosts distinct even when two partners draw the same syllables.
  host += std::to_string(index);
  host += kTopLevels[random.below(kTopLevels.size())];
  return host;
}

// Built on the first call and kept for the whole run, so the references that somePartner() hands
// out stay valid.
const std::vector<std::string>& partnerHosts() {
  static const std::vector<std::string> hosts = [] {
    std::vector<std::string> list;
    for (std::size_t i = 0; i < kPartnerCount; ++i) list.push_back(partnerHost(i));
    return list;
  }();
  return hosts;
}

// Partners recur as on a real page: a few are linked again and again.
const std::string& somePartner(Random& random) {
  // Both indexes are drawn even when only a is used. In 60 of 100 cases the lower one is divided
  // by 4, which lands in 0 to 99: a = 200 and b = 37 give host 9. With the even draws of the other
  // 40, the first 100 hosts get about 70% of the links.
  const std::size_t a = random.below(kPartnerCount);
  const std::size_t b = random.below(kPartnerCount);
  return partnerHosts()[random.chance(60) ? std::min(a, b) / 4 : a];
}

// Changes ASCII letters only, whatever the locale; other bytes pass through.
std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string articlePath(Random& random) {
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a chain of
  // "literal" + std::string.
  std::string path("/");
  // Gives a path such as /2023/4821/97.shtml: a year from 2020 to 2024, a number of four digits,
  // and one below a million without leading zeros.
  path += std::to_string(2020 + random.below(5));
  path += '/';
  path += std::to_string(1000 + random.below(9000));
  path += '/';
  path += std::to_string(random.below(1000000));
  path += ".shtml";
  return path;
}

std::string ownAddress(Random& random) {
  return "http://" + std::string(kOwnSubdomains[random.below(kOwnSubdomains.size())]) + "." +
         std::string(kPortalDomain) + articlePath(random);
}

// One anchor or other tag that begins with "<a", with the text around it
// that a headline list carries.
void anchorItem(Random& random, PageText& page) {
  // A percentage, tested against rising limits, so a form's share is its limit less the one
  // before: relative links take 50 - 12 = 38%. Moving one limit also changes the share of the next
  // form.
  const std::size_t kind = random.below(100);
  page.ascii("<li>");
  if (kind < 12) {
    page.ascii("<a href=\"" + ownAddress(random) + "\" target=\"_blank\">");
    page.hanzi(words(random, 6, 16));
    page.ascii("</a>");
  } else if (kind < 50) {
    page.ascii("<a href=\"" + articlePath(random) + "\">");
    page.hanzi(words(random, 6, 16));
    page.ascii("</a>");
  } else if (kind < 57) {
    page.ascii("<a href=\"http://" + somePartner(random) + "/\" target=\"_blank\">");
    page.hanzi(words(random, 2, 6));
    page.ascii("</a>");
  } else if (kind < 59) {
    page.ascii("<a href='http://" + somePartner(random) + "/index.html' title='");
    page.hanzi(words(random, 2, 4));
    page.ascii("'>");
    page.hanzi(words(random, 2, 6));
    page.ascii("</a>");
  } else if (kind < 61) {
    // Without quotes, the address ends at the space before target.
    page.ascii("<a href=http://" + somePartner(random) + "/ target=_blank>");
    page.hanzi(words(random, 2, 6));
    page.ascii("</a>");
  } else if (kind < 62) {
    // Only the tag, the attribute names, the scheme and the host are in capitals; the value of
    // TARGET stays in lower case.
    page.ascii("<A HREF=\"" + upper("http://" + somePartner(random)) + "/\" TARGET=\"_blank\">");
    page.hanzi(words(random, 2, 6));
    page.ascii("</A>");
  } else if (kind < 64) {
    page.ascii("<a href=\"http://" + somePartner(random) + "/\"><b>");
    page.hanzi(words(random, 2, 6));
    page.ascii("</b>&nbsp;<font color=red>new</font></a>");
  } else if (kind < 66) {
    // The image is the anchor's whole content, so the only words are in its alt attribute.
    page.ascii("<a href=\"http://" + somePartner(random) + "/\"><img src=\"/upload/logo/" +
               std::to_string(random.below(500)) + ".gif\" width=\"88\" height=\"31\" border=\"0\" alt=\"");
    page.hanzi(words(random, 2, 6));
    page.ascii("\"></a>");
  } else if (kind < 67) {
    page.ascii("<a href=\"http://" + somePartner(random) + ":8080/bbs/\">");
    page.hanzi(words(random, 2, 6));
    page.ascii("</a>");
  } else if (kind < 77) {
    // Half of these go to a partner and half to the portal's own m. subdomain, so https occurs
    // with both kinds of host.
    page.ascii("<a href=\"https://" + (random.chance(50) ? somePartner(random) : "m." + std::string(kPortalDomain)) +
               articlePath(random) + "\">");
    page.hanzi(words(random, 6, 16));
    page.ascii("</a>");
  } else if (kind < 79) {
    const std::string_view listed = kListedHosts[random.below(kListedHosts.size())];
    page.ascii("<a href=\"http://" + std::string(listed) + "/s?wd=" + std::to_string(random.below(100000)) +
               "\" target=\"_blank\">");
    page.hanzi(words(random, 2, 6));
    page.ascii("</a>");
  } else if (kind < 83) {
    page.ascii(random.chance(50)
                   ? "<a href=\"javascript:void(0)\" onclick=\"show(" + std::to_string(random.below(100)) + ")\">"
                   : "<a href=\"#top\" class=\"more\">");
    page.hanzi(words(random, 2, 4));
    page.ascii("</a>");
  } else if (kind < 88) {
    page.ascii("<abbr title=\"");
    page.hanzi(words(random, 4, 8));
    page.ascii("\">");
    page.hanzi(words(random, 2, 3));
    page.ascii("</abbr>");
  } else if (kind < 91) {
    // Here the href belongs to an <area>, so a partner's address appears in a tag that begins with
    // "<a" but is no anchor.
    page.ascii("<map name=\"m" + std::to_string(random.below(100)) +
               "\"><area shape=\"rect\" coords=\"0,0,88,31\" href=\"http://" + somePartner(random) +
               "/\" alt=\"ad\"></map>");
  } else if (kind < 95) {
    page.ascii("<article class=\"item\"><h3>");
    page.hanzi(words(random, 6, 12));
    page.ascii("</h3></article>");
  } else {
    // An anchor with a name, no href and no text; the words follow it in a span.
    page.ascii("<a name=\"n" + std::to_string(random.below(10000)) + "\"></a><span class=\"tag\">");
    page.hanzi(words(random, 2, 4));
    page.ascii("</span>");
  }
  // The day runs from 10 to 27, so it has two digits and exists in every month.
  page.ascii(" <span class=\"date\">" + std::to_string(1 + random.below(12)) + "-" +
             std::to_string(10 + random.below(18)) + "</span></li>\n");
}

void paragraph(Random& random, PageText& page) {
  page.ascii("<p class=\"summary\">");
  // The comma and the full stop below are full-width characters of three UTF-8 bytes, two in GBK,
  // so hanzi() counts them correctly.
  page.hanzi(words(random, 10, 30));
  page.hanzi("，");
  page.hanzi(words(random, 8, 20));
  page.hanzi("。");
  page.ascii("</p>\n");
}

void pageHead(PageText& page, PageCharset charset) {
  // This is only the declaration. For Gbk, the bytes match it once the caller has passed the page
  // through encodeGbk().
  const std::string_view name = charset == PageCharset::Gbk ? "gbk" : "utf-8";
  page.ascii(
      "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\">\n<html><head>\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" +
      std::string(name) + "\">\n<title>");
  page.hanzi("好门户首页");
  page.ascii(
      "</title>\n<link rel=\"stylesheet\" href=\"/css/index.css\">\n"
      "<script type=\"text/javascript\" src=\"/js/jquery.min.js\"></script>\n</head>\n<body>\n"
      "<div id=\"top\"><a href=\"http://www." +
      std::string(kPortalDomain) + "/\">");
  page.hanzi("首页");
  page.ascii("</a></div>\n");
}

void pageFoot(PageText& page) {
  // Both addresses in the footer are on hosts from kListedHosts.
  page.ascii("<div id=\"footer\"><a href=\"http://beian.miit.gov.cn/\" target=\"_blank\">");
  page.hanzi("京");
  page.ascii("ICP");
  page.hanzi("备");
  page.ascii("10000001</a> <script src=\"http://js.users.51.la/100001.js\"></script></div>\n</body></html>\n");
}

void section(Random& random, PageText& page) {
  page.ascii("<div class=\"box\">\n<h2>");
  page.hanzi(words(random, 2, 4));
  page.ascii("</h2>\n<ul>\n");
  const std::size_t items = random.between(8, 20);
  for (std::size_t i = 0; i < items; ++i) {
    anchorItem(random, page);
    if (random.chance(25)) paragraph(random, page);
  }
  page.ascii("</ul>\n</div>\n");
}

// Portal text in which nothing is an anchor with an address: paragraphs,
// headings and the other tags that begin with "<a".
void textWithoutLinks(Random& random, PageText& page) {
  // Six in ten are paragraphs, two <abbr> and two <article>. None contains "</a>", which
  // unclosedAnchor() depends on.
  const std::size_t kind = random.below(10);
  if (kind < 6) {
    paragraph(random, page);
  } else if (kind < 8) {
    page.ascii("<abbr title=\"");
    page.hanzi(words(random, 4, 8));
    page.ascii("\">");
    page.hanzi(words(random, 2, 3));
    page.ascii("</abbr>\n");
  } else {
    page.ascii("<article><h3>");
    page.hanzi(words(random, 6, 12));
    page.ascii("</h3></article>\n");
  }
}

void fill(std::string& text, std::size_t size, std::string_view filler) {
  while (text.size() < size) text += filler;
}

}  // namespace

// The size is measured in the page's charset, so a GBK page needs more sections than a UTF-8 page
// of the same size. A small size gives just the head and the foot. As the seed is fixed, a longer
// page repeats the sections of a shorter one and then goes on.
std::string portalPage(std::size_t size, PageCharset charset) {
  Random random(kSeed);
  PageText page(charset);
  pageHead(page, charset);
  // The footer adds a little more than 200 bytes.
  while (page.encodedSize() + 256 < size) section(random, page);
  pageFoot(page);
  return page.take();
}

std::string encodeGbk(std::string_view text) {
  platform::IconvDescriptor descriptor("GBK", "UTF-8");
  std::span<const std::uint8_t> input(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  // GBK needs no more bytes than UTF-8 for this text: one for one in ASCII, two for three in
  // Chinese. The output therefore fits.
  std::string output(text.size() + 16, '\0');
  std::span<char> room(output);
  // Any stop other than Complete throws, so a partly converted page is never returned.
  if (descriptor.convert(input, room) != platform::IconvDescriptor::Stop::Complete) {
    throw automation::AutomationError::failure("encodeGbk: the text holds a character that GBK lacks");
  }
  // room is by now the unused tail. Nine bytes of input make 25 of output; with 6 written, 19 are
  // left, and 25 - 19 = 6 remain.
  output.resize(output.size() - room.size());
  return output;
}

std::string anchorsWithoutHref(std::size_t size) {
  Random random(kSeed + 1);
  PageText page(PageCharset::Utf8);
  while (page.encodedSize() < size) {
    // Two of the four values reach the default, so about half the fragments are anchors without
    // href and half are other text. The size is checked before each fragment, so the last one may
    // run past it.
    switch (random.below(4)) {
      case 0:
        page.ascii("<a name=\"n" + std::to_string(random.below(100000)) + "\">");
        page.hanzi(words(random, 2, 8));
        page.ascii("</a>\n");
        break;
      case 1:
        page.ascii("<a class=\"more\" title=\"");
        page.hanzi(words(random, 2, 4));
        page.ascii("\">");
        page.hanzi(words(random, 4, 10));
        page.ascii("</a> ");
        break;
      default:
        textWithoutLinks(random, page);
        break;
    }
  }
  return page.take();
}

std::string unclosedAnchor(std::size_t size) {
  Random random(kSeed + 2);
  PageText page(PageCharset::Utf8);
  for (std::size_t i = 0; i < 8; ++i) {
    page.ascii("<a href=\"http://" + somePartner(random) + "/\">");
    page.hanzi(words(random, 2, 6));
    page.ascii("</a> ");
  }
  // The address has no quotes, and the characters that follow contain neither a space nor ">", so
  // it runs on until half the size is reached.
  page.ascii("<a href=http://www.unclosed-partner.com/");
  while (page.encodedSize() < size / 2) page.hanzi(words(random, 20, 40));
  // Ends the opening tag only. The text after it never supplies "</a>", so the anchor stays open
  // to the end of the page.
  page.ascii(">");
  while (page.encodedSize() < size) textWithoutLinks(random, page);
  return page.take();
}

std::string linkAtEnd(std::size_t size) {
  // Built first because the loop and the padding both have to leave room for its length. size must
  // be at least that length, as the subtraction below is unsigned.
  const std::string link =
      "<a href=\"" + std::string(kLastLinkAddress) + "\">" + std::string(kLastLinkText) + "</a></body></html>\n";
  Random random(kSeed + 3);
  PageText page(PageCharset::Utf8);
  page.ascii("<html><body>\n");
  while (page.encodedSize() + link.size() + 128 < size) textWithoutLinks(random, page);
  std::string text = page.take();
  // A filler of one byte can stop at the wanted length, where a longer one could pass it. Spaces
  // add no tag before the link.
  fill(text, size - link.size(), " ");
  return text + link;
}

}  // namespace tevrak::testing
