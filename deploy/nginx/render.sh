#!/bin/sh
# Fills in nginx/sufia.conf: NAME=value pairs for its @NAME@s, the site on stdout.
#   deploy/nginx/render.sh SERVER_NAME=scores.example.org LISTEN_TLS=443 LISTEN_HTTP=80 \
#     CERTIFICATE=/etc/letsencrypt/live/scores.example.org/fullchain.pem \
#     CERTIFICATE_KEY=/etc/letsencrypt/live/scores.example.org/privkey.pem \
#     API=10.0.0.11:8080 BOARDS=10.0.0.21:8080 METRICS_FROM=10.0.0.0/8 \
#     > /etc/nginx/sites-enabled/sufia.conf
# More API processes: add "server HOST:PORT;" lines to the upstream blocks afterwards.
set -eu
site=$(cat "$(dirname "$0")/sufia.conf")
for pair in "$@"; do
  name=${pair%%=*}
  value=${pair#*=}
  case $name in *[!A-Z_]* | "") echo "render.sh: not NAME=value: $pair" >&2; exit 2 ;; esac
  case $value in *[!A-Za-z0-9._:/\[\]-]*) echo "render.sh: $name holds a character it may not" >&2; exit 2 ;; esac
  site=$(printf '%s\n' "$site" | sed "s|@$name@|$value|g")
done
left=$(printf '%s\n' "$site" | grep -v '^#' | grep -o '@[A-Z_]*@' | sort -u | tr '\n' ' ' || true)
if [ -n "$left" ]; then echo "render.sh: not given: $left" >&2; exit 2; fi
printf '%s\n' "$site"
