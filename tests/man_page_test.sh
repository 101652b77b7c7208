#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every option that 'varnetta-cli --help' and 'varnetta-cli encode --help'
# list appears in the manual page, so the two cannot drift apart.
# Run as: man_page_test.sh VARNETTA_CLI MAN_PAGE
set -euo pipefail
cli=$1
page=$2

# The page's text without font changes and with its escaped dashes plain.
text=$(sed -e 's/\\f[BIRP]//g' -e 's/\\f([A-Z][A-Z]//g' -e 's/\\-/-/g' -e 's/\\&//g' "$page")

missing=0
for command in "" encode; do
  # Every word that starts with a dash in the synopsis of an option line
  # (what comes before two spaces).
  options=$("$cli" $command --help | awk '
    /^ +-/ {
      sub(/^ +/, "")
      split($0, part, /  +/)
      n = split(part[1], word, /[ ,]+/)
      for (i = 1; i <= n; i++) if (word[i] ~ /^-/) print word[i]
    }' | sed 's/\[\?=.*//' | sort -u)
  if [ -z "$options" ]; then
    echo "found no option in 'varnetta-cli ${command:+$command }--help'"
    exit 1
  fi
  for option in $options; do
    if ! grep -qE -- "(^|[^A-Za-z0-9-])${option}([^A-Za-z0-9-]|\$)" <<<"$text"; then
      echo "'varnetta-cli ${command:+$command }--help' lists $option, which $page does not mention"
      missing=1
    fi
  done
done
exit $missing
