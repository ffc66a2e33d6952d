#!/usr/bin/env bash
# Builds the Debian package from the build tree into a temporary folder (the
# user's own package in the build tree is left alone) and checks it:
#   - lintian reports no error and no warning (every tag it prints is shown);
#   - the package's version is the project's;
#   - it holds both programs, stripped, each with its manual page, and the
#     files Debian asks of every package.
#
#   debian_package_check.sh BUILD_DIR PROJECT_VERSION
set -euo pipefail
build_dir=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/morvane_*.deb)
echo "package: $(basename "$deb")"

failed=0
fail() { echo "FAIL: $*"; failed=1; }

# --display-info shows the tags below warnings as well; only errors and warnings fail.
if ! lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1; then
  fail "lintian"
fi
cat "$work/lintian.txt"

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version), project $version"

dpkg-deb -x "$deb" "$work/root"
for f in usr/bin/morvane usr/bin/morvane-capture \
         usr/share/man/man6/morvane.6.gz usr/share/man/man1/morvane-capture.1.gz \
         usr/share/doc/morvane/copyright usr/share/doc/morvane/changelog.gz \
         usr/share/applications/morvane.desktop usr/share/icons/hicolor/32x32/apps/morvane.png; do
  [ -f "$work/root/$f" ] || fail "missing /$f"
done
for program in morvane morvane-capture; do
  if [ -f "$work/root/usr/bin/$program" ] && readelf -S "$work/root/usr/bin/$program" | grep -q '\.debug_info'; then
    fail "/usr/bin/$program is not stripped"
  fi
done
# The capture tool's manual page is made from the program itself: its title names the version.
if ! zcat "$work/root/usr/share/man/man1/morvane-capture.1.gz" | grep -q '^\.TH MORVANE-CAPTURE "1" .* "Morvane '"$version"'"'; then
  fail "morvane-capture.1 does not name version $version"
fi
exit $failed
