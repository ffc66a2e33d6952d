#!/usr/bin/env bash
# Builds the Debian package from the build tree into a temporary folder (the
# user's own package in the build tree is left alone) and checks it:
#   - lintian reports no error and no warning (every tag it prints is shown);
#   - the package's version is the project's;
#   - it holds both programs, stripped, each with its manual page, and the
#     files Debian asks of every package;
#   - its software-centre listing (AppStream metainfo) validates without a
#     warning and names this version, its desktop entry and its screenshots.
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
# The software centres' listing: one metainfo file that appstreamcli takes
# without a warning (infos are shown), naming the desktop entry it launches,
# the programs and this version as its release.
metainfo=("$work"/root/usr/share/metainfo/*.metainfo.xml)
if [ ${#metainfo[@]} -ne 1 ] || [ ! -f "${metainfo[0]}" ]; then
  fail "not one metainfo file in /usr/share/metainfo"
else
  m=${metainfo[0]}
  echo "metainfo: ${m#"$work/root"}"
  if ! appstreamcli validate --no-net "$m" >"$work/appstream.txt" 2>&1; then
    fail "appstreamcli validate"
  fi
  cat "$work/appstream.txt"
  grep -q '^[EW]: ' "$work/appstream.txt" && fail "appstreamcli warns"
  grep -q '<release version="'"$version"'" date="[0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\}"' "$m" ||
    fail "the metainfo's release is not $version with a date"
  desktop_id=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$m")
  [ -n "$desktop_id" ] && [ -f "$work/root/usr/share/applications/$desktop_id" ] ||
    fail "the metainfo launches '$desktop_id', which the package does not hold"
  grep -q '<id>'"$(basename "$m" .metainfo.xml)"'</id>' "$m" || fail "the metainfo's file is not named after its id"
  for shot in $(sed -n 's|.*<image>.*/\(images/[^<]*\)</image>.*|\1|p' "$m"); do
    [ -f "$(dirname "$0")/../../docs/$shot" ] || fail "the screenshot $shot is not in docs/"
  done
fi

# The capture tool's manual page is made from the program itself: its title names the version.
if ! zcat "$work/root/usr/share/man/man1/morvane-capture.1.gz" | grep -q '^\.TH MORVANE-CAPTURE "1" .* "Morvane '"$version"'"'; then
  fail "morvane-capture.1 does not name version $version"
fi
exit $failed
