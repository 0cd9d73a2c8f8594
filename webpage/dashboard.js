// The dashboard's rows, brought up to date every few seconds without a
// reload, so that a scheduled audit's row shows once it is recorded. The
// rows come drawn by the server, every text in them escaped there.
"use strict";

(() => {
  const rows = document.getElementById("site-rows");
  const empty = document.getElementById("empty");
  if (!rows) return;
  let refreshes = 0;
  const refresh = async () => {
    try {
      const answer = await fetch("/dashboard/sites" + location.search, { cache: "no-store", credentials: "same-origin" });
      if (answer.ok) {
        const html = await answer.text();
        if (html !== rows.dataset.shown) {
          rows.innerHTML = html;
          rows.dataset.shown = html;
          if (empty) empty.hidden = rows.children.length > 0;
        }
        document.body.dataset.refreshes = String(++refreshes);
      }
    } catch {
      // The server is away for a moment: the next round tries again.
    }
    setTimeout(refresh, 3000);
  };
  rows.dataset.shown = rows.innerHTML;
  setTimeout(refresh, 3000);
})();
