#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the Debian package that 'cmake --build build --target package' made:
# its files, its declared dependencies, lintian (no errors), and the programs
# as the package holds them, unpacked into a scratch folder: varnetta-cli
# tells its version and decodes the bundled sample recording.
# Run as: packaging/check_package.sh DEB
set -euo pipefail
deb=$1
samples=$(cd "$(dirname "$0")/../samples" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "check_package: $*" >&2
  exit 1
}

echo "== files of $deb"
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $NF }' | sed 's|^\./||' | sort >"$work/files"
sort >"$work/expected" <<'FILES'
usr/bin/varnetta
usr/bin/varnetta-cli
usr/share/applications/varnetta.desktop
usr/share/bash-completion/completions/varnetta-cli
usr/share/doc/varnetta/changelog.gz
usr/share/doc/varnetta/copyright
usr/share/icons/hicolor/128x128/apps/varnetta.png
usr/share/icons/hicolor/16x16/apps/varnetta.png
usr/share/icons/hicolor/256x256/apps/varnetta.png
usr/share/icons/hicolor/32x32/apps/varnetta.png
usr/share/icons/hicolor/48x48/apps/varnetta.png
usr/share/icons/hicolor/64x64/apps/varnetta.png
usr/share/icons/hicolor/scalable/apps/varnetta.svg
usr/share/man/man1/varnetta-cli.1.gz
usr/share/man/man1/varnetta.1.gz
FILES
diff -u "$work/expected" "$work/files" || fail "the package does not hold exactly the expected files"
cat "$work/files"

echo "== dependencies"
depends=$(dpkg-deb --field "$deb" Depends)
echo "$depends"
for library in libsndfile1 libmpg123-0 libmagic1 libqt6widgets6 libstdc++6; do
  [[ ", $depends" == *", $library "* ]] || fail "Depends does not name $library"
done

echo "== lintian"
lintian --fail-on error "$deb" || fail "lintian reports errors"

echo "== the programs, unpacked"
dpkg-deb -x "$deb" "$work/root"
cli="$work/root/usr/bin/varnetta-cli"
version=$(dpkg-deb --field "$deb" Version)
[ "$("$cli" --version)" = "Varnetta $version" ] || fail "varnetta-cli --version does not say Varnetta $version"
mkdir "$work/decode"
cp "$samples/hello.wav" "$work/decode/"
XDG_CONFIG_HOME="$work/config" "$cli" "$work/decode/hello.wav" >/dev/null
cmp "$work/decode/HELLO.bin" "$samples/HELLO.bin" || fail "the unpacked varnetta-cli decoded samples/hello.wav wrongly"
echo "varnetta-cli $version from the package decodes samples/hello.wav to samples/HELLO.bin"
