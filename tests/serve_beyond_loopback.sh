#!/usr/bin/env bash
# `tevrak serve` listening beyond loopback, for real: in a network namespace
# of its own (unshare -rn, no root needed) with a documentation address,
# 198.51.100.1, which is not a private one. There it must not start without
# a token, must refuse every request without it, and its pages' requests
# must not reach loopback, neither straight nor through a redirect from the
# "public" address, unless --allow-private. Exit 77 (skipped) where no
# namespace can be made.
#   serve_beyond_loopback.sh TEVRAK
set -euo pipefail
tevrak=$1

if [ -z "${TEVRAK_IN_NAMESPACE:-}" ]; then
  if ! unshare -rn true 2>/dev/null || ! command -v ip >/dev/null; then
    echo "skipped: no network namespace can be made here (unshare -rn, ip)"
    exit 77
  fi
  exec env TEVRAK_IN_NAMESPACE=1 unshare -rn "$0" "$@"
fi

ip link set lo up
ip addr add 198.51.100.1/32 dev lo
public=198.51.100.1
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work XDG_DATA_HOME=$work
unset http_proxy https_proxy HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
token=t0ken-beyond-77

fail() {
  echo "FAILED: $*"
  exit 1
}

# The intranet's page on loopback, and a site on the public address that
# redirects to it. The namespace is ours alone, so any port is free.
/usr/bin/python3 - "$public" <<'PYTHON' &
import http.server, sys, threading
class Secret(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = b"the intranet's secret"
        self.send_response(200); self.send_header("Content-Length", str(len(body))); self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args): pass
class Redirect(Secret):
    def do_GET(self):
        self.send_response(302); self.send_header("Location", "http://127.0.0.1:8001/")
        self.send_header("Content-Length", "0"); self.end_headers()
servers = [http.server.ThreadingHTTPServer(("127.0.0.1", 8001), Secret),
           http.server.ThreadingHTTPServer((sys.argv[1], 8002), Redirect)]
for server in servers[1:]:
    threading.Thread(target=server.serve_forever, daemon=True).start()
servers[0].serve_forever()
PYTHON
pids+=($!)

wait_for() {
  for _ in $(seq 200); do
    curl -s -o /dev/null --max-time 1 "$1" && return 0
    sleep 0.05
  done
  fail "nothing answers at $1"
}
wait_for http://127.0.0.1:8001/
wait_for http://$public:8002/

status=0
TEVRAK_SERVE_TOKEN= "$tevrak" serve --listen $public:8080 2>"$work/refused.txt" || status=$?
[ "$status" = 2 ] || fail "serve without a token exited $status"
grep -q "needs a token" "$work/refused.txt" || fail "no reason given: $(cat "$work/refused.txt")"

call() {  # METHOD URL: the answer of /api/call
  curl -s --max-time 60 -H "Authorization: Bearer $token" -H 'Content-Type: application/json' \
    -d "{\"method\": \"$1\", \"args\": [\"$2\", \"utf-8\"]}" "http://$public:8080/api/call"
}

serve() {
  TEVRAK_SERVE_TOKEN=$token "$tevrak" serve --listen $public:8080 "$@" 2>"$work/serve.txt" &
  server=$!
  pids+=($server)
  wait_for http://$public:8080/healthz
}

serve
[ "$(curl -s -o /dev/null -w '%{http_code}' http://$public:8080/healthz)" = 401 ] || fail "a request without the token"
[ "$(curl -s -o /dev/null -w '%{http_code}' http://$public:8080/links.page)" = 401 ] || fail "a page without the token"
[ "$(curl -s -o /dev/null -w '%{http_code}' -H "Authorization: Bearer $token" http://$public:8080/healthz)" = 200 ] ||
  fail "a request with the token"
for url in http://127.0.0.1:8001/ http://localhost:8001/ http://$public:8002/; do
  answer=$(call getHTML2 "$url")
  case $answer in
    *secret*) fail "$url reached the intranet: $answer" ;;
    *"not a public address"*) ;;
    *) fail "$url: $answer" ;;
  esac
done
[ "$(call getHTML http://$public:8002/)" = '["错误","utf-8"]' ] || fail "getHTML does not fold the refusal"
kill "$server"
wait "$server" || true
grep -q "$token" "$work/serve.txt" && fail "the token is in the log"

serve --allow-private
for url in http://127.0.0.1:8001/ http://$public:8002/; do
  case $(call getHTML2 "$url") in
    *secret*) ;;
    *) fail "$url is not reached with --allow-private" ;;
  esac
done
echo "ok"
