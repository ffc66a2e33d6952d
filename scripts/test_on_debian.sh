#!/usr/bin/env bash
# Runs the test command on a fresh minimal Debian of the release named, as a
# new user would: a debootstrap tree made for this run, the sources copied in,
# and there `bash scripts/test.sh`, which installs the test packages with apt,
# builds and runs the tests. The tree is removed at the end, also on failure
# or a signal. Needs root (debootstrap, mount, chroot) and the network to
# Debian's archive and the npm registry.
#
#   sudo bash scripts/test_on_debian.sh RELEASE [--native] [CTEST_OPTION...]
#
# RELEASE is bookworm or trixie; the rest passes to scripts/test.sh: --native
# for the native program's tests alone, CTEST_OPTIONs for a part of the tests,
# e.g. `-L offscreen`. The sources are
# the files git knows, as they are in the working tree.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/debian_tree.sh

release=${1:-}
if ! debian_tree_release_ok "$release"; then
  echo "usage: sudo bash scripts/test_on_debian.sh bookworm|trixie [--native] [CTEST_OPTION...]" >&2
  exit 2
fi
shift
if [ "$(id -u)" -ne 0 ]; then
  echo "test_on_debian.sh: needs root (debootstrap, mount, chroot)" >&2
  exit 1
fi
debian_tree_traps debian_tree_remove

# Each step's time, for the figures in the README and CI's budget.
step_began=$SECONDS
step_done() {
  echo "test_on_debian.sh: $release: $1 in $((SECONDS - step_began)) s" >&2
  step_began=$SECONDS
}

debian_tree_make "$release"
step_done "minimal tree made"
debian_tree_mount
mkdir "$debian_tree/root/morvane"
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$debian_tree/root/morvane"
# The test command's own apt runs, made quicker: dpkg without a sync per
# file, and no manual pages or documents (which would only trigger man-db).
cat >"$debian_tree/etc/dpkg/dpkg.cfg.d/quick" <<'CFG'
force-unsafe-io
path-exclude=/usr/share/man/*
path-exclude=/usr/share/doc/*
path-include=/usr/share/doc/*/copyright
CFG
debian_tree_run /bin/bash -c 'cd /root/morvane && exec bash scripts/test.sh "$@"' test "$@"
step_done "test command passed (packages, build and tests)"
