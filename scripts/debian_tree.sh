# A fresh minimal Debian tree to run things in with chroot: made with
# debootstrap in a new folder from mktemp, its mounts counted, and everything
# taken down again by debian_tree_remove, which the caller's EXIT trap runs
# (debian_tree_traps sets that up, signals included). Sourced by
# scripts/package_check.sh and scripts/test_on_debian.sh; needs root.
#
# A tree this run did not make is never used: root would run whatever had been
# planted in it.

debian_tree=        # the tree's folder once made
debian_tree_keep=0  # 1: leave the tree (and say where) instead of removing it
debian_tree_ca=/etc/ssl/host-ca-certificates.crt  # the host's trust, inside the tree
debian_tree_job=    # the long step running now (see debian_tree_step)

# debian_tree_step COMMAND...: COMMAND in the background, waited for, so that a
# signal to this script is handled at once rather than when COMMAND ends.
debian_tree_step() {
  "$@" &
  debian_tree_job=$!
  local code=0
  wait "$debian_tree_job" || code=$?
  debian_tree_job=
  return "$code"
}

# The releases we build and test on.
debian_tree_release_ok() {
  case $1 in bookworm|trixie) return 0 ;; *) return 1 ;; esac
}

# debian_tree_make RELEASE: a minimal RELEASE tree, able to reach the package
# archive and the npm registry from inside as the host does (its resolver,
# and its certificate bundle, which may hold authorities of the local network
# that a fresh tree's own bundle lacks).
debian_tree_make() {
  local release=$1
  debian_tree_release_ok "$release" || { echo "debian_tree: unknown release '$release'" >&2; return 2; }
  command -v debootstrap >/dev/null ||
    { apt-get update -qq && apt-get install -y -qq debootstrap >/dev/null; }
  # Not below /tmp, which is mounted into the tree.
  debian_tree=$(mktemp -d -p /var/tmp "morvane-$release.XXXXXX")
  # The tree's / inside the chroot: apt's own user must be able to pass through it.
  chmod 0755 "$debian_tree"
  debian_tree_step debootstrap --variant=minbase "$release" "$debian_tree" \
    http://deb.debian.org/debian >/dev/null
  cp -L /etc/resolv.conf "$debian_tree/etc/resolv.conf"
  local bundle=${SSL_CERT_FILE:-/etc/ssl/certs/ca-certificates.crt}
  if [ -f "$bundle" ]; then
    mkdir -p "$(dirname "$debian_tree$debian_tree_ca")"
    cp -L "$bundle" "$debian_tree$debian_tree_ca"
  fi
}

# debian_tree_mount: /proc, /sys and /dev (with its pts and shm) from the host,
# and the host's /tmp, so that an X server started inside sees the displays
# taken outside (their sockets are shared with the host all the same).
debian_tree_mount() {
  mount -t proc proc "$debian_tree/proc"
  mount -t sysfs sysfs "$debian_tree/sys"
  mount --rbind /dev "$debian_tree/dev"
  mount --make-rslave "$debian_tree/dev"
  mount --bind /tmp "$debian_tree/tmp"
}

# debian_tree_run COMMAND...: COMMAND inside the tree as root, with a clean
# environment but for the host's trust, CI and the build's warnings setting.
debian_tree_run() {
  local env=(HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
             LANG=C.UTF-8 TERM="${TERM:-dumb}" DEBIAN_FRONTEND=noninteractive) name
  for name in CI MORVANE_WERROR; do
    [ -z "${!name:-}" ] || env+=("$name=${!name}")
  done
  if [ -f "$debian_tree$debian_tree_ca" ]; then
    env+=(SSL_CERT_FILE="$debian_tree_ca" NODE_EXTRA_CA_CERTS="$debian_tree_ca"
          npm_config_cafile="$debian_tree_ca")
  fi
  debian_tree_step chroot "$debian_tree" /usr/bin/env -i "${env[@]}" "$@" </dev/null
}

# What is mounted at or below the tree, deepest first.
debian_tree_mounts() {
  awk -v root="$debian_tree" '$5 == root || index($5, root "/") == 1 { print $5 }' \
    /proc/self/mountinfo | sort -r
}

# debian_tree_remove: ends what still runs inside the tree, unmounts all, and
# removes the tree (or leaves it with --keep). Never fails, never follows a
# mount: with anything still mounted the tree stays and we say so.
debian_tree_remove() {
  [ -z "$debian_tree_job" ] || kill -TERM "$debian_tree_job" 2>/dev/null || true
  [ -n "$debian_tree" ] && [ -d "$debian_tree" ] || return 0
  local proc pids=() mnt
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/root" 2>/dev/null)" = "$debian_tree" ] && pids+=("${proc#/proc/}")
  done
  if [ ${#pids[@]} -gt 0 ]; then
    kill -TERM "${pids[@]}" 2>/dev/null || true
    sleep 1
    kill -KILL "${pids[@]}" 2>/dev/null || true
  fi
  for mnt in $(debian_tree_mounts); do
    umount "$mnt" 2>/dev/null || umount -l "$mnt" 2>/dev/null || true
  done
  if [ "$debian_tree_keep" -eq 1 ]; then
    echo "debian_tree: the tree stays in $debian_tree" >&2
  elif [ -n "$(debian_tree_mounts)" ]; then
    echo "debian_tree: $debian_tree still has mounts; the tree stays" >&2
  else
    # --one-file-system: never into anything mounted below the tree.
    rm -rf --one-file-system "$debian_tree"
  fi
  debian_tree=
}

# debian_tree_traps CLEANUP: CLEANUP on exit, and a signal (INT, TERM, HUP)
# ends the script with 128 + its number, through CLEANUP too.
debian_tree_traps() {
  trap "$1" EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
}
