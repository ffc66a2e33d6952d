#!/usr/bin/env bash
# Installs the Debian packages one or more purposes need, only those missing:
#
#   bash scripts/install-deps.sh PURPOSE...
#
# run       building and watching the show (scripts/run.sh, scripts/build.sh)
# test      everything scripts/test.sh runs, the Windows and web tests included
# windows   the Windows cross build (scripts/build-windows.sh)
# web       the web page's build and its browser
# bench     bench/run.sh
# soak      scripts/soak.sh
#
#   bash scripts/install-deps.sh --list RELEASE PURPOSE...
#
# prints the packages of the purposes on Debian's RELEASE (bookworm, trixie),
# one a line, and installs nothing.
#
# Each purpose's list is scripts/deps/PURPOSE.txt: one package a line with the
# reason beside it; a line `@OTHER` takes in OTHER's list. A package whose name
# differs on a release says so on its line, after its usual name:
# `NAME RELEASE:OTHER-NAME`. The release is this system's (VERSION_CODENAME in
# /etc/os-release). apt-get runs through sudo when we are not root, and only
# when something is missing.
set -euo pipefail
deps_dir="$(cd "$(dirname "$0")" && pwd)/deps"

usage() {
  echo "usage: $0 [--list RELEASE] PURPOSE...   (purposes: $(cd "$deps_dir" && ls *.txt | sed 's/\.txt$//' | tr '\n' ' '))" >&2
  exit 2
}
list_only=0
release=
if [ "${1:-}" = --list ]; then
  [ $# -ge 2 ] || usage
  list_only=1
  release=$2
  shift 2
elif [ -r /etc/os-release ]; then
  release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
fi
[ $# -gt 0 ] || usage

declare -A seen_list=()
packages=()
add_list() {
  local purpose=$1 line name
  case $purpose in ''|*[!a-z0-9_-]*) usage ;; esac
  [ -f "$deps_dir/$purpose.txt" ] || { echo "$0: no package list for '$purpose'" >&2; usage; }
  [ -z "${seen_list[$purpose]:-}" ] || return 0
  seen_list[$purpose]=1
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line%%#*}
    read -r name others <<<"$line" || true
    case $name in
      '') ;;
      @*) add_list "${name#@}" ;;
      *) packages+=("$(name_on_release "$name" $others)") ;;
    esac
  done <"$deps_dir/$purpose.txt"
}

# name_on_release NAME [RELEASE:OTHER-NAME...]: the package's name on ours.
name_on_release() {
  local name=$1 other
  shift
  for other in "$@"; do
    case $other in
      *:*) [ "${other%%:*}" != "$release" ] || name=${other#*:} ;;
      *) echo "$0: '$other' beside '$name' is not RELEASE:NAME" >&2; exit 2 ;;
    esac
  done
  echo "$name"
}
for purpose in "$@"; do add_list "$purpose"; done

if [ $list_only -eq 1 ]; then
  printf '%s\n' "${packages[@]}" | awk '!seen[$0]++'
  exit 0
fi

# What the installed packages provide besides themselves: a node.js package
# from another source that carries npm counts as npm (installing Debian's npm
# beside it would conflict).
provided=" $(dpkg-query -W -f='${db:Status-Abbrev} ${Provides}\n' 2>/dev/null |
             awk '$1 == "ii" { $1 = ""; print }' | tr ',' ' ' | sed -E 's/\([^)]*\)//g' | tr -s ' \n' ' ') "
declare -A seen_package=()
missing=()
for p in "${packages[@]}"; do
  [ -z "${seen_package[$p]:-}" ] || continue
  seen_package[$p]=1
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" &&
     [[ $provided != *" $p "* ]]; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
echo "installing ($*): ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
