// The audit page: asks the server for an audit as Server-Sent Events and
// draws each partner's row as it comes, with the cells, notes and verdict
// words of the audit's HTML report. Every text from the web is set as
// text (textContent, attributes), never as markup.
"use strict";

(() => {
  const wantsChinese = () => {
    const asked = new URLSearchParams(location.search).get("lang");
    if (asked) return asked.startsWith("zh");
    const languages = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ""];
    return String(languages[0]).toLowerCase().startsWith("zh");
  };
  const chinese = wantsChinese();
  document.documentElement.lang = chinese ? "zh-CN" : "en";

  // key: the catalogue's key where it is not the text (a plural form is
  // kept under its singular).
  const tr = (text, context, key) => {
    if (!chinese) return text;
    const wanted = key || text;
    return CHINESE_WORDS[context ? context + "|" + wanted : wanted] ?? CHINESE_WORDS[wanted] ?? text;
  };
  // "%1", "%2", ... replaced by the values, in order.
  const fill = (text, ...values) => text.replace(/%(\d)/g, (whole, n) => (values[n - 1] === undefined ? whole : String(values[n - 1])));
  const element = (name, className, text) => {
    const made = document.createElement(name);
    if (className) made.className = className;
    if (text !== undefined) made.textContent = text;
    return made;
  };
  const byId = (id) => document.getElementById(id);

  document.querySelectorAll("[data-text]").forEach((node) => { node.textContent = tr(node.dataset.text); });
  document.title = tr("Friend-link audit");

  // The verdicts, worst first, as the reports name them.
  // The ledger's findings by name, and their labels.
  const LEDGER_FINDINGS = {
    "we-dropped": "we dropped",
    "anchor-changed": "anchor changed",
    "not-on-agreed-page": "off agreed page",
    "not-in-ledger": "not in ledger",
  };
  const VERDICTS = [
    ["failed", "failed"],
    ["no-back-link", "no link back"],
    ["text-only", "text only"],
    ["script-only", "script only"],
    ["nofollow", "nofollow"],
    ["link-farm", "link farm"],
    ["stale-snapshot", "stale snapshot"],
    ["search-refused", "search refused"],
    ["ok", "ok"],
  ];
  const verdictLabel = (name) => tr((VERDICTS.find(([known]) => known === name) || [name, name])[1]);
  const verdictMeaning = (name, rules) => {
    switch (name) {
      case "failed": return tr("the partner page did not answer with a page (refused, time-out, reset, DNS, TLS, an HTTP error, a charset no decoder knows)");
      case "no-back-link": return tr("the partner page does not hold your domain");
      case "text-only": return tr("your domain is only written in the page's text (or a comment), with no link to it: no link at all for spiders");
      case "script-only": return tr("your domain is in the page, but no anchor links to it: a link written by script, which spiders do not follow");
      case "nofollow": return tr("the link back is marked nofollow, sponsored or ugc, or the page forbids following links, or robots.txt forbids the page to Baiduspider or Googlebot");
      case "link-farm": return fill(tr("the partner page gives out more than %1 links, so each is worth little"), rules.farmLimit);
      case "stale-snapshot": return fill(tr("Baidu's latest snapshot is older than %1 days"), rules.staleDays);
      case "search-refused": return tr("a search engine answered with a verification page or failed: raise --pace and audit again");
      default: return tr("a followed link back, and nothing else to report");
    }
  };

  const CAUSES = { refused: "refused", "time-out": "time-out", reset: "reset", dns: "DNS", tls: "TLS",
                   undecodable: "undecodable charset", oversize: "too large" };
  const statusCell = (row) => (row.fetch.httpStatus === null ? "-" : String(row.fetch.httpStatus));
  // A redirect chain's statuses come before the final one: "HTTP 301 → 404".
  const causeLabel = (row) => {
    if (row.cause === "http-status") {
      const hops = (row.fetch.redirects || []).slice(0, -1).map((hop) => hop.status + " → ").join("");
      return "HTTP " + hops + statusCell(row);
    }
    return tr(CAUSES[row.cause] || "error");
  };
  const verdictCell = (row) => (row.verdict === "failed" && row.cause ? fill(tr("%1: %2"), verdictLabel(row.verdict), causeLabel(row)) : verdictLabel(row.verdict));
  const countCell = (answer) => {
    if (answer === null || answer === "E") return tr("error");
    if (answer === "M" || answer === "not much request") return tr("refused", "search engine");
    return answer;
  };
  // kz is the reading (a YYYY-MM-DD date or null); answers.kz the method's own text.
  const snapshotCell = (row) => {
    if (row.snapshot.reading === "date") return row.snapshot.date;
    if (row.snapshot.reading === "none") return tr("none");
    if (row.answers.kz === "M") return tr("refused", "search engine");
    return tr("error");
  };
  const durationCell = (ms) => (ms < 1000 ? ms + " ms" : (ms / 1000).toFixed(2) + " s");
  const partnerCell = (address) => {
    let text = address;
    if (text.slice(0, 7).toLowerCase() === "http://") text = text.slice(7);
    if (text.endsWith("/") && text.indexOf("/") === text.length - 1) text = text.slice(0, -1);
    return text;
  };
  // The text agreed for their link to us, and beside it the text found
  // where the two differ; without an agreement, the text found.
  const theirAnchorCell = (row) => {
    const found = row.foundAnchor === null || row.foundAnchor === undefined ? null : element("span", "found", row.foundAnchor || tr("(image)"));
    if (!row.ledger || !row.ledger.agreement) return found || "";
    const agreed = row.ledger.agreement.theirAnchor || "-";
    if (!found || !row.ledger.findings.includes("anchor-changed")) return agreed;
    const cell = element("span", "");
    cell.append(agreed, " \u2192 ", found);
    return cell;
  };
  const relCell = (row) => row.nofollow ?? (row.backLinkAnchor ? "follow" : "-");
  const isWebAddress = (address) => /^https?:\/\//i.test(address);
  const hostOf = (address) => {
    const match = /^(?:https?:)?\/\/(?:[^@\/?#]*@)?([^\/?#:]+)/i.exec(address || "");
    return match ? match[1].toLowerCase().replace(/^www\./, "") : "";
  };
  // The way a redirected fetch went, as the reports' notes say it.
  const redirectNote = (row) => {
    const hops = row.fetch.redirects || [];
    if (hops.length < 2) return "";
    const steps = hops.slice(0, -1).map((hop, i) => fill(tr("%1 to %2"), hop.status, hops[i + 1].address)).join(tr(", "));
    let note = hops.length === 2 ? fill(tr("redirected: %1"), steps) : fill(tr("redirected %1 times: %2"), hops.length - 1, steps);
    if (hostOf(hops[hops.length - 1].address) !== hostOf(row.address)) {
      note = fill(tr("moved to another domain: %1"), hops[hops.length - 1].address) + tr("; ") + note;
    }
    return note;
  };
  const CALL_FAILURES = { baidu: "the Baidu count could not be read", kz: "the Baidu snapshot could not be read",
                          guge: "the Google count could not be read", pr: "the PR badge could not be read",
                          "RegExp.Test": "your domain cannot be used as a search pattern" };
  const nofollowNote = (mark) => {
    if (mark === "meta robots") return tr("the page's robots meta says nofollow");
    if (mark === "X-Robots-Tag") return tr("the server's X-Robots-Tag header says nofollow");
    return fill(tr("the link back is marked rel=\"%1\""), mark);
  };
  const isRefusal = (answer) => answer === null || ["M", "E", "not much request"].includes(answer);
  const noteOf = (row, rules) => {
    const notes = [];
    switch (row.verdict) {
      // The cause in the report's own sentence (the JSON gives it in English).
      case "failed": if (row.fetch.failure) notes.push((chinese && row.words && row.words.failure) || row.fetch.failure); break;
      case "text-only": notes.push(tr("the domain is only written in the page's text, with no link to it")); break;
      case "script-only": notes.push(tr("the link back is written by a script, which spiders do not run")); break;
      case "nofollow": if (row.nofollow) notes.push(nofollowNote(row.nofollow)); break;
      case "link-farm": notes.push(fill(tr("%1 outbound links, more than %2"), row.outboundLinks ?? 0, rules.farmLimit)); break;
      case "stale-snapshot": notes.push(fill(tr("the snapshot is %1 days old"), row.snapshot.ageDays ?? 0)); break;
      case "search-refused": {
        const engines = [];
        if (isRefusal(row.baidu) || isRefusal(row.kz)) engines.push(tr("Baidu"));
        if (isRefusal(row.guge)) engines.push(tr("Google"));
        notes.push(fill(tr("%1 gave no answer (a verification page or a failed query): raise --pace"), engines.join(tr(" and "))));
        break;
      }
      default: break;
    }
    if (row.robotsForbids.length) notes.push(fill(tr("robots.txt forbids the page to %1"), row.robotsForbids.join(tr(" and "))));
    const redirects = redirectNote(row);
    if (redirects) notes.push(redirects);
    if (row.retried) notes.push(tr("after a retry"));
    if (row.ledger) notes.push(...((chinese && row.words && row.words.ledger) || row.ledger.advice));
    if (row.source === "https") notes.push(tr("an https link, found beside getLinks"));
    for (const failure of row.errors) {
      if (["getHTML2", "OnStartPage", "check"].includes(failure.method)) continue;
      notes.push(CALL_FAILURES[failure.method] ? tr(CALL_FAILURES[failure.method]) : fill(tr("%1 could not be read"), failure.method));
    }
    return notes.join("; ");
  };
  const linkTo = (address, text) => {
    if (!isWebAddress(address)) return document.createTextNode(text);
    const link = element("a", "", text);
    link.href = address;
    link.rel = "noreferrer nofollow";
    return link;
  };
  const image = (yes) => {
    const img = element("img", yes ? "yes" : "no");
    img.src = yes ? "/linkimg/y.gif" : "/linkimg/n.gif";
    img.width = 16;
    img.height = 16;
    img.alt = yes ? "yes" : "no";
    return img;
  };

  // The columns of the report's table: title, cell class, and what goes in.
  const COLUMNS = [
    ["#", "number", (row) => String(row.index)],
    ["Verdict", "verdict", (row) => verdictCell(row)],
    ["Anchor text", "anchor", (row) => {
      const text = row.anchor ?? row.anchorText;
      return text.replace(/[\s\u00a0]/g, "") === "" ? element("span", "muted", tr("(image)")) : text;
    }],
    ["Partner", "partner", (row) => linkTo(row.address, partnerCell(row.address))],
    // The yes image only for an anchor that links back: a domain written by
    // script or in the text alone is no link to a spider.
    ["Back link", "back", (row) => {
      if (row.backLink === null) return "?";
      const cell = document.createDocumentFragment();
      const anchor = row.backLink && row.backLinkAnchor;
      const word = row.mention === "script" ? tr("script", "back link") : row.mention === "text" ? tr("text", "back link") : tr(row.backLink ? "yes" : "no");
      cell.append(image(anchor), word);
      return cell;
    }],
    ["Rel", "rel", relCell],
    // One cell, so that the table still fits its frame: the findings (or
    // "as agreed"), then the text of their link to us, agreed and found.
    ["Ledger", "ledger ledger-only", (row) => {
      if (!row.ledger) return "";
      const cell = element("span", "");
      if (!row.ledger.findings.length) {
        // Without a link back there is no anchor to hold to the agreement.
        cell.append(tr(row.foundAnchor === null || row.foundAnchor === undefined ? "in ledger" : "as agreed", "ledger"));
      }
      row.ledger.findings.forEach((name, at) => {
        if (at > 0) cell.append(tr(", "));
        const finding = element("span", "finding", tr(LEDGER_FINDINGS[name] || name, "ledger"));
        finding.dataset.finding = name;
        cell.append(finding);
      });
      const anchor = theirAnchorCell(row);
      if (anchor) {
        const line = element("span", "agreed");
        line.title = tr("Their anchor");
        line.append(anchor);
        cell.append(line);
      }
      return cell;
    }],
    ["Outbound", "number", (row) => (row.outboundLinks === null ? "-" : String(row.outboundLinks))],
    ["Baidu", "number", (row) => countCell(row.baidu)],
    ["Snapshot", "snapshot", snapshotCell],
    ["Google", "number", (row) => countCell(row.guge)],
    // pr is the reading: the badge's address (or a PR value).
    ["PR", "badge", (row) => {
      if (row.pr === null) return tr("error");
      return isWebAddress(row.pr) ? linkTo(row.pr, tr("badge")) : row.pr;
    }],
    ["HTTP", "number", statusCell],
    ["Time", "number", (row) => durationCell(row.fetch.milliseconds)],
    ["Note", "note", (row, rules) => noteOf(row, rules)],
  ];

  const table = byId("partners");
  const head = byId("partners-head");
  for (const [title, className] of COLUMNS) head.append(element("th", className.includes("ledger-only") ? "ledger-only" : "", tr(title)));

  let source = null;
  let rules = { farmLimit: 100, staleDays: 7 };
  let total = 0;
  let done = 0;
  let finished = false;

  const setStatus = (text) => { byId("status").textContent = text; };
  const showProblem = (text) => {
    const problem = byId("problem");
    problem.textContent = text;
    problem.hidden = !text;
  };

  // The group of ten a position falls in, as the report's blocks go: 1-10, 11-20, ...
  const blockOf = (index) => (index <= 0 ? 1 : Math.floor((index - 1) / 10) + 1);
  const blockBody = (block) => {
    const id = "links-" + block;
    let body = byId(id);
    if (body) return body;
    body = element("tbody", "block");
    body.id = id;
    body.dataset.block = String(block);
    const heading = element("tr", "block-head");
    const cell = element("th", "", fill(tr("links %1"), (block - 1) * 10 + 1 + "–" + block * 10));
    cell.colSpan = COLUMNS.length;
    heading.append(cell);
    body.append(heading);
    const later = [...table.tBodies].find((other) => Number(other.dataset.block) > block);
    table.insertBefore(body, later || null);
    return body;
  };

  const rowClass = (verdict) => (verdict === "failed" ? "failed" : verdict === "ok" ? "fine" : "warn");
  const verdictRank = (name) => {
    const at = VERDICTS.findIndex(([known]) => known === name);
    return at < 0 ? VERDICTS.length : at;
  };
  // The rows that need attention stand above the groups of ten, worst
  // verdict first, as in the report, from the moment they arrive.
  const attentionBody = () => {
    let body = byId("attention");
    if (body) return body;
    body = element("tbody", "attention");
    body.id = "attention";
    const heading = element("tr", "block-head");
    const cell = element("th", "", tr("Needs attention"));
    cell.colSpan = COLUMNS.length;
    heading.append(cell);
    body.append(heading);
    table.insertBefore(body, table.tBodies[0] || null);
    return body;
  };
  const comesBefore = (a, b) => {
    const rank = verdictRank(a.dataset.verdict) - verdictRank(b.dataset.verdict);
    return rank !== 0 ? rank < 0 : Number(a.dataset.index) < Number(b.dataset.index);
  };

  const addRow = (row) => {
    const line = element("tr", "row " + rowClass(row.verdict));
    line.dataset.verdict = row.verdict;
    line.dataset.host = row.host;
    line.dataset.index = String(row.index);
    for (const [title, className, content] of COLUMNS) {
      const cell = element("td", className);
      cell.dataset.label = tr(title);
      const value = content(row, rules);
      if (typeof value === "string") cell.textContent = value;
      else cell.append(value);
      line.append(cell);
    }
    if (row.ledger) table.classList.add("with-ledger");
    const findings = row.ledger ? row.ledger.findings : [];
    if (findings.length) line.dataset.findings = findings.join(" ");
    const body = row.verdict === "ok" && !findings.length ? blockBody(blockOf(row.index)) : attentionBody();
    const after = [...body.querySelectorAll("tr.row")].find((other) => comesBefore(line, other));
    body.insertBefore(line, after || null);
    table.hidden = false;
    byId("tools").hidden = false;
  };

  const showCards = (summary) => {
    const cards = byId("cards");
    cards.replaceChildren();
    const card = (className, count, label, verdict) => {
      const item = element("li", className);
      if (verdict) item.dataset.verdict = verdict;
      item.append(element("b", "", String(count)), label);
      cards.append(item);
    };
    card("partners", summary.summary.partners, tr("partners"));
    card("linking-back", summary.summary.linkingBack, tr("followed link back"));
    for (const [name] of VERDICTS) {
      const count = summary.summary.verdicts[name] || 0;
      if (count === 0 && name !== "ok") continue;
      card(name === "failed" ? "failed" : name === "ok" ? "ok" : "warn", count, verdictLabel(name), name);
    }
    // The ledger's findings, as the report counts them.
    if (summary.ledger) {
      for (const [name, label] of Object.entries(LEDGER_FINDINGS)) {
        const count = summary.ledger.findings[name] || 0;
        if (count > 0) card("warn", count, tr(label, "ledger"));
      }
    }
    cards.hidden = false;
  };

  // What to do, one line per verdict that needs attention, as the report's
  // summary says it.
  const actionLine = (name, count) => {
    const plural = (one, many) => fill(tr(count === 1 ? one : many, undefined, one), count, rules.farmLimit);
    switch (name) {
      case "failed": return plural("%1 partner failed to answer: try again later, and drop it if it stays down",
                                   "%1 partners failed to answer: try again later, and drop those that stay down");
      case "no-back-link": return plural("%1 partner does not link back: ask them or drop them",
                                         "%1 partners do not link back: ask them or drop them");
      case "script-only": return plural("%1 partner links back only by script, which spiders do not see: ask for a plain link",
                                        "%1 partners link back only by script, which spiders do not see: ask for a plain link");
      case "nofollow": return plural("%1 partner marks the link back nofollow, sponsored or ugc: ask for a followed link",
                                     "%1 partners mark the link back nofollow, sponsored or ugc: ask for a followed link");
      case "link-farm": return plural("%1 partner gives out more than %2 links: a link there is worth little, consider dropping it",
                                      "%1 partners give out more than %2 links: a link there is worth little, consider dropping them");
      case "stale-snapshot":
        return fill(tr(count === 1 ? "%1 partner has a Baidu snapshot older than %2 days: a weak site, think twice before keeping it"
                                   : "%1 partners have a Baidu snapshot older than %2 days: weak sites, think twice before keeping them",
                       undefined, "%1 partner has a Baidu snapshot older than %2 days: a weak site, think twice before keeping it"),
                    count, rules.staleDays);
      case "search-refused": return plural("%1 partner could not be looked up in a search engine: raise --pace and audit again",
                                           "%1 partners could not be looked up in a search engine: raise --pace and audit again");
      default: return "";
    }
  };
  const showActions = (summary) => {
    const list = byId("actions");
    list.replaceChildren();
    for (const [name] of VERDICTS) {
      const count = summary.summary.verdicts[name] || 0;
      if (name !== "ok" && count > 0) list.append(element("li", "", actionLine(name, count)));
    }
    if (summary.ledger) {
      // The ledger's own lines, as the reports give them: what it held, the
      // rows it skipped, what to do about the partners we dropped.
      const lines = (chinese && summary.words && summary.words.ledger) || [
        fill("%1: %2 agreements", summary.ledger.source, summary.ledger.agreements),
        ...summary.ledger.rowErrors.map((error) => fill("line %1 skipped: %2", error.line, error.reason)),
        ...summary.ledger.dropped.map((agreement) => tr("we dropped", "ledger") + tr(": ") + agreement.advice),
      ];
      for (const text of lines) list.append(element("li", "ledger", text));
    }
    if (!list.children.length && summary.summary.checked > 0) list.append(element("li", "", tr("Every partner checked is fine: nothing to do.")));
    list.hidden = !list.children.length;
  };

  // The home page's failure, worded as the reports word it.
  const HOME_CAUSES = { "http-status": null, empty: "empty page", undecodable: "undecodable charset", "redirect-loop": "redirect loop" };
  const homePageLine = (failure) => {
    const address = failure.address;
    switch (failure.fault) {
      case "http-status": return fill(tr("The home page %1 answered %2: no partner could be read."), address, "HTTP " + failure.httpStatus);
      case "empty": return fill(tr("The home page %1 answered with an empty page: no partner could be read."), address);
      case "undecodable": return fill(tr("The home page %1 could not be decoded (its charset is unknown): no partner could be read."), address);
      case "redirect-loop": return fill(tr("The home page %1 redirects in a loop: no partner could be read."), address);
      default: return fill(tr("The home page %1 could not be fetched (%2): no partner could be read."), address,
                           tr(CAUSES[failure.cause] || HOME_CAUSES[failure.cause] || "error"));
    }
  };

  // A moment of the history as the visitor's calendar shows it.
  const localDate = (iso) => {
    const when = new Date(iso);
    if (Number.isNaN(when.getTime())) return String(iso);
    const two = (n) => String(n).padStart(2, "0");
    return `${when.getFullYear()}-${two(when.getMonth() + 1)}-${two(when.getDate())}`;
  };

  // The changes in the page's language, worded as the reports word them;
  // the server's own text for a kind this page does not know.
  const changeSentence = (change) => {
    const host = change.host;
    switch (change.kind) {
      case "new": return fill(tr("%1 is new on the home page"), host);
      case "gone": return fill(tr("%1 is gone from the home page"), host);
      case "lost": return fill(tr("%1 lost the link back"), host);
      case "regained": return fill(tr("%1 links back again"), host);
      case "nofollow": return fill(tr("%1 turned %2"), host, change.after);
      case "followed": return fill(tr("%1 is followed again"), host);
      case "failed":
        return change.failingSince ? fill(tr("%1 is dead since %2"), host, localDate(change.failingSince)) : fill(tr("%1 is dead"), host);
      case "recovered": return fill(tr("%1 answers again"), host);
      case "outbound": return fill(tr("%1's outbound links jumped from %2 to %3"), host, change.before, change.after);
      case "baidu": return fill(tr("%1's Baidu count went from %2 to %3"), host, change.before, change.after);
      case "google": return fill(tr("%1's Google count went from %2 to %3"), host, change.before, change.after);
      case "stale": return fill(tr("%1's Baidu snapshot is older than seven days (%2)"), host, change.after);
      default: return change.text;
    }
  };

  const changeHeadline = (changes, site) => {
    if (!changes.since) return fill(tr("the first audit of %1 in the history"), site);
    const since = localDate(changes.since.started);
    const count = changes.list.length;
    if (count === 0) return fill(tr("no changes since %1"), since);
    return fill(tr(count === 1 ? "%1 change since %2" : "%1 changes since %2"), count, since);
  };

  const showChanges = (changes, site) => {
    const section = byId("changes");
    if (!changes || !changes.headline) {
      section.hidden = true;
      return;
    }
    byId("changes-headline").textContent = changeHeadline(changes, site);
    const list = byId("changes-list");
    list.replaceChildren();
    for (const change of changes.list) {
      const item = element("li");
      item.append(element("span", "kind " + change.kind, tr(change.kind, "change")), " " + changeSentence(change));
      list.append(item);
      const row = table.querySelector(`tr.row[data-index="${Number(change.position)}"]`);
      if (row && row.dataset.host === change.host) row.dataset.changes = ((row.dataset.changes || "") + " " + change.kind).trim();
    }
    section.hidden = false;
  };

  const showLegend = () => {
    byId("legend-title").textContent = tr("Verdicts, worst first");
    const list = byId("legend-list");
    list.replaceChildren();
    for (const [name] of VERDICTS) list.append(element("dt", "", verdictLabel(name)), element("dd", "", verdictMeaning(name, rules)));
    list.append(element("dt", "", tr("none")), element("dd", "", tr("in the Snapshot column: Baidu has no snapshot of the site")));
    byId("legend").hidden = false;
  };

  const finish = () => {
    finished = true;
    if (source) source.close();
    source = null;
    byId("start").disabled = false;
  };

  const onSummary = (summary) => {
    finish();
    rules = summary.rules || rules;
    showCards(summary);
    showActions(summary);
    showChanges(summary.changes, summary.domain);
    showLegend();
    const problems = [];
    if (summary.homePageFailure) problems.push(homePageLine(summary.homePageFailure));
    else if (summary.noPartnerLinks) problems.push(fill(tr("No partner links found on %1."), "http://" + summary.domain + "/"));
    if (summary.interrupted) problems.push(fill(tr("Interrupted: %1 of %2 partners were checked."), summary.summary.checked, summary.summary.partners));
    if (summary.historyError) problems.push(tr("The audit was not recorded: ") + summary.historyError);
    showProblem(problems.join(" "));
    setStatus(fill(tr("Done: %1 partners checked in %2."), summary.summary.checked, durationCell(summary.elapsedMilliseconds)));
    const downloads = byId("downloads");
    if (summary.downloads) {
      byId("download-csv").href = summary.downloads.csv;
      byId("download-json").href = summary.downloads.json;
      downloads.hidden = false;
    }
    byId("tools").hidden = false;
    document.body.dataset.audit = "done";
  };

  // What a user types, as the server takes it: the host of an address
  // (an international name in its ASCII form), without a path.
  const domainOf = (typed) => {
    const text = typed.trim();
    if (!text) return null;
    try {
      const url = new URL(/^[a-z][a-z0-9+.-]*:\/\//i.test(text) ? text : "http://" + text);
      return url.host.toLowerCase() || null;
    } catch {
      return null;
    }
  };

  const start = (domain) => {
    if (source) source.close();
    finished = false;
    total = 0;
    done = 0;
    [...table.tBodies].forEach((body) => body.remove());
    table.hidden = true;
    for (const id of ["cards", "actions", "changes", "legend", "downloads", "tools"]) byId(id).hidden = true;
    showProblem("");
    byId("start").disabled = true;
    document.body.dataset.audit = "running";
    setStatus(fill(tr("Listing the partners of %1…"), domain));
    source = new EventSource("/api/audit?domain=" + encodeURIComponent(domain) + (chinese ? "&lang=zh" : "") +
                             (ledgerId ? "&ledger=" + encodeURIComponent(ledgerId) : ""));
    source.addEventListener("started", (event) => {
      total = JSON.parse(event.data).partners;
      setStatus(fill(tr("%1 of %2 partners checked…"), done, total));
    });
    source.addEventListener("row", (event) => {
      addRow(JSON.parse(event.data));
      done += 1;
      setStatus(fill(tr("%1 of %2 partners checked…"), done, total));
    });
    source.addEventListener("summary", (event) => onSummary(JSON.parse(event.data)));
    source.addEventListener("failure", (event) => {
      finish();
      document.body.dataset.audit = "failed";
      setStatus("");
      showProblem(tr("The audit failed: ") + JSON.parse(event.data).error.description);
    });
    // The browser would connect again, and so start another audit: stop.
    source.onerror = () => {
      if (finished) return;
      finish();
      document.body.dataset.audit = "failed";
      showProblem(done === 0 ? tr("The audit could not start: the server is busy or cannot be reached. Try again in a few seconds.")
                             : tr("The connection to the server was lost; the rows above are what was checked."));
    };
  };

  // The ledger goes to the server once chosen; the audits then name it.
  let ledgerId = "";
  byId("ledger").addEventListener("change", async (event) => {
    ledgerId = "";
    const status = byId("ledger-status");
    const file = event.target.files[0];
    status.hidden = !file;
    if (!file) return;
    status.textContent = "";
    try {
      const answer = await fetch("/api/ledger?name=" + encodeURIComponent(file.name), { method: "POST", body: file });
      const json = await answer.json();
      if (!answer.ok) throw new Error(json.error ? json.error.description : String(answer.status));
      ledgerId = json.id;
      const lines = [fill(tr("%1: %2 agreements"), json.source, json.agreements),
                     ...json.rowErrors.map((error) => fill(tr("line %1 skipped: %2"), error.line, error.reason))];
      status.textContent = lines.join("; ");
    } catch (error) {
      status.textContent = tr("The ledger could not be read: ") + error.message;
    }
  });

  byId("problems-only").addEventListener("change", (event) => table.classList.toggle("problems-only", event.target.checked));
  byId("audit-form").addEventListener("submit", (event) => {
    event.preventDefault();
    const domain = domainOf(byId("domain").value);
    if (!domain) {
      showProblem(tr("Not a domain: type a host name such as example.com."));
      return;
    }
    const query = new URLSearchParams(location.search);
    query.set("domain", domain);
    history.replaceState(null, "", "?" + query);
    start(domain);
  });
  const asked = new URLSearchParams(location.search).get("domain");
  if (asked) {
    byId("domain").value = asked;
    byId("audit-form").requestSubmit();
  }
})();
