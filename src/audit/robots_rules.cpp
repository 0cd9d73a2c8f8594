/*
 * Reads a robots.txt text into groups of agents and rules and answers whether a crawler may fetch
 * a path. parse() builds the groups, allows() gathers the rules that apply to the crawler and lets
 * the longest matching pattern decide, and pathOfAddress() turns an address into the path and
 * query that patterns are compared with. Agent names are compared in lower case, paths as they
 * stand.
 */
#include "audit/robots_rules.h"

#include "automation/variant_coerce.h"

namespace tevrak::audit {

namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Whether pattern matches the start of path: "*" any run, a final "$" the
// end. Greedy with one point of return, so the cost stays within the
// product of the two lengths.
bool matches(std::string_view pattern, std::string_view path) {
  bool anchored = false;
  if (pattern.ends_with('$')) {
    anchored = true;
    pattern.remove_suffix(1);
  }
  std::size_t p = 0, s = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (s < path.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = s;
    } else if (p < pattern.size() && pattern[p] == path[s]) {
      ++p;
      ++s;
    } else if (p == pattern.size() && !anchored) {
      // The pattern is used up while some path remains, which is enough without a final "$": "/a"
      // matches "/ab", "/a$" does not.
      return true;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      s = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

RobotsRules RobotsRules::parse(std::string_view text) {
  text = text.substr(0, kRobotsLimit);
  RobotsRules robots;
  bool lastWasAgent = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    line = trimmed(line.substr(0, line.find('#')));
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string key = automation::toLowerAscii(trimmed(line.substr(0, colon)));
    const std::string_view value = trimmed(line.substr(colon + 1));
    if (key == "user-agent") {
      // Agent lines in a row share one group; once another line with a colon has come between, the
      // next agent line opens a new one. Blank lines do not break the run.
      if (!lastWasAgent || robots.groups_.empty()) robots.groups_.emplace_back();
      robots.groups_.back().agents.push_back(automation::toLowerAscii(value));
      lastWasAgent = true;
    } else if ((key == "allow" || key == "disallow") && !robots.groups_.empty()) {
      lastWasAgent = false;
      // An empty Disallow allows everything, as no rule does.
      if (!value.empty()) robots.groups_.back().rules.push_back({key == "allow", std::string(value)});
    } else {
      // Unknown keys end up here, as do rules before the first agent line, which belong to no
      // group and are dropped.
      lastWasAgent = false;
    }
  }
  return robots;
}

bool RobotsRules::allows(std::string_view crawler, std::string_view path) const {
  const std::string name = automation::toLowerAscii(crawler);
  const auto rulesFor = [&](bool specific) {
    std::vector<const Rule*> rules;
    for (const Group& group : groups_) {
      bool named = false;
      for (const std::string& agent : group.agents) {
        // The crawler's name need only begin with the agent's, so "googlebot" also covers
        // "googlebot-news". An empty agent would begin every name and is left out.
        named = named || (specific ? agent != "*" && !agent.empty() && name.starts_with(agent) : agent == "*");
      }
      if (named) {
        for (const Rule& rule : group.rules) rules.push_back(&rule);
      }
    }
    return rules;
  };
  std::vector<const Rule*> rules = rulesFor(true);
  if (rules.empty()) rules = rulesFor(false);
  const Rule* best = nullptr;
  for (const Rule* rule : rules) {
    if (!matches(rule->pattern, path)) continue;
    // The longer pattern wins, whatever the order, and Allow wins a tie. For "/shop/tea/1",
    // allowing "/shop/tea" (9 characters) beats disallowing "/shop" (5).
    if (!best || rule->pattern.size() > best->pattern.size() ||
        (rule->pattern.size() == best->pattern.size() && rule->allow)) {
      best = rule;
    }
  }
  return !best || best->allow;
}

std::string pathOfAddress(std::string_view address) {
  const std::size_t scheme = address.find("://");
  if (scheme != std::string_view::npos) address.remove_prefix(scheme + 3);
  const std::size_t start = address.find_first_of("/?");
  if (start == std::string_view::npos) return "/";
  // Without a "#" find gives npos, and substr cuts the huge count that results to the end of the
  // address.
  const std::string_view rest = address.substr(start, address.find('#', start) - start);
  // Appended, not inserted at the front: gcc 12 warns of an overlap in
  // insert's inlined copy (-Wrestrict) that cannot happen.
  std::string path;
  path.reserve(rest.size() + 1);
  // A query straight after the host gets the root path in front: "?x=1" becomes "/?x=1", so
  // patterns that start with "/" can match it.
  if (rest.starts_with('?')) path += '/';
  path += rest;
  return path;
}

}  // namespace tevrak::audit
