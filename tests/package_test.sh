#!/usr/bin/env bash
# The Debian package, as a user gets it: scripts/package builds it from
# build/ (and fails on lintian's errors); this unpacks it with dpkg-deb into
# a scratch folder outside the checkout and, with the checkout out of reach,
# runs its demo, which must print the build tree's table. Then: no path of
# the checkout in the installed programs and libraries, --version, each
# manual page renders, and systemd-analyze verifies each unit.
set -euo pipefail
cd "$(dirname "$0")/.."
checkout=$PWD
failures=0
fail() { echo "package test: FAILED: $*" >&2; failures=$((failures + 1)); }

package=$(scripts/package | tail -n 1)
echo "package test: $package, $(du -k "$package" | cut -f1) KiB"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tevrak-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
case $scratch/ in "$checkout"/*) echo "package test: the scratch folder is inside the checkout" >&2; exit 1 ;; esac
root=$scratch/root
dpkg-deb -x "$package" "$root"
mkdir -p "$scratch/home"

# The demo's table, its timings and the audit's time masked, and the notes
# of a retry, which the sample web's reset connections bring now to one
# partner, now to another, from run to run. A fresh user:
# no registry, history or settings of the one running the tests.
demo() {
  env -u TEVRAK_REGISTRY -u TEVRAK_HISTORY -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$scratch/home" LANG=C.UTF-8 \
    "$@" demo --html "" --width 100 --no-history
}
mask() { sed -E '/^ +after a retry$/d; s/; after a retry$//; s/ +[0-9.]+ m?s$/ TIME/; s/\([0-9.]+ m?s\)/(TIME)/g; s/ at [0-9-]+ [0-9:]+ [+-][0-9]+/ at TIME/g'; }
demo build/bin/tevrak 2>/dev/null | mask > "$scratch/build-table.txt"

# The checkout out of reach: an empty folder mounted over it, in a mount
# namespace of this run only; where none can be made, build/ renamed for the
# run and named back on exit.
run_installed="cd '$scratch' && $(declare -f demo mask); demo '$root/usr/bin/tevrak' 2>'$scratch/demo-errors.txt' | mask"
if unshare --mount --propagation private true 2>/dev/null; then
  how="with the checkout hidden under an empty mount"
  unshare --mount --propagation private bash -c \
    "mount -t tmpfs -o size=1m tmpfs '$checkout' && { $run_installed; }" > "$scratch/installed-table.txt" && status=0 || status=$?
else
  how="with build/ renamed"
  hidden=build.hidden-by-package-test
  mv build "$hidden"
  trap 'mv "$checkout/$hidden" "$checkout/build"; rm -rf "$scratch"' EXIT
  bash -c "$run_installed" > "$scratch/installed-table.txt" && status=0 || status=$?
  mv "$hidden" build
  trap 'rm -rf "$scratch"' EXIT
fi
if [ "$status" -ne 0 ]; then
  fail "the unpacked demo exited $status ($how): $(cat "$scratch/demo-errors.txt")"
elif ! [ -s "$scratch/build-table.txt" ]; then
  fail "the build tree's demo printed nothing"
elif ! diff -u "$scratch/build-table.txt" "$scratch/installed-table.txt"; then
  fail "the unpacked demo's table differs from the build tree's"
else
  echo "package test: the unpacked demo printed the build tree's table ($how)"
fi

# No path of the checkout in anything the package installs.
while IFS= read -r file; do
  if [ "$(head -c 4 "$file" | tr -d '\0')" = $'\x7fELF' ] && strings -a "$file" | grep -qF "$checkout"; then
    fail "${file#"$root"} holds the checkout's path $checkout"
  fi
done < <(find "$root" -type f)
grep -rlF "$checkout" "$root" && fail "files of the package name the checkout's path"

version=$("$root/usr/bin/tevrak" --version)
for name in "tevrak " commit PCRE2 libcurl SQLite Duktape hiredis OpenSSL; do
  grep -q "^$name" <<<"$version" || fail "tevrak --version does not name $name: $version"
done

pages=0
while IFS= read -r page; do
  pages=$((pages + 1))
  rendered=$(MANWIDTH=80 man -l "$page" 2>&1) || fail "man -l ${page#"$root"} failed: $rendered"
  grep -q "tevrak" <<<"$rendered" || fail "man -l ${page#"$root"} rendered no text"
done < <(find "$root/usr/share/man" -name '*.1.gz')
((pages >= 10)) || fail "only $pages manual pages"
echo "package test: $pages manual pages render"

# systemd-analyze verify on each unit as installed, but for the program's
# path, which is the unpacked one (verify checks that it is there); its
# manual pages (Documentation=) are looked up in the unpacked tree. Any
# complaint fails.
if ! command -v systemd-analyze >/dev/null; then
  fail "systemd-analyze is missing (scripts/test installs systemd)"
else
  mkdir "$scratch/units"
  units=0
  for unit in "$root"/lib/systemd/system/*; do
    units=$((units + 1))
    copy=$scratch/units/$(basename "$unit")
    sed "s#^\(Exec[A-Za-z]*=\)/usr/bin/tevrak #\1$root/usr/bin/tevrak #" "$unit" > "$copy"
    name=$(basename "$unit")
    name=${name/@./@example.com.}
    if output=$(MANPATH=$root/usr/share/man SYSTEMD_LOG_LEVEL=warning systemd-analyze verify "$copy:$name" 2>&1) &&
      [ -z "$output" ]; then
      echo "package test: systemd-analyze verify $name: no complaint"
    else
      fail "systemd-analyze verify $name: $output"
    fi
  done
  ((units == 4)) || fail "$units systemd units in the package, not 4"
fi

if ((failures)); then
  echo "package test: $failures failed"
  exit 1
fi
echo "package test: passed"
