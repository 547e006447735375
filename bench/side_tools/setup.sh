#!/usr/bin/env bash
# Installs what the side tools' benchmarks compare against and gathers the
# scripts of the minifier's benchmark into <data folder>/scripts (default
# /tmp/side-tools-bench): jQuery and Underscore from Debian, Lodash and
# Moment from npm. Run as root or with sudo.
set -euo pipefail
data=${1:-/tmp/side-tools-bench}
sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
packages=(libjpeg-turbo-progs python3-rjsmin libjs-jquery libjs-underscore coreutils findutils)
if ! dpkg -s "${packages[@]}" > /dev/null 2>&1; then
  sudo_if_needed apt-get update
  sudo_if_needed apt-get install -y --no-install-recommends "${packages[@]}"
fi
command -v npm > /dev/null || sudo_if_needed apt-get install -y --no-install-recommends npm
mkdir -p "$data/scripts"
cp /usr/share/javascript/jquery/jquery.js /usr/share/javascript/underscore/underscore.js "$data/scripts/"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent lodash@4.17.21 moment@2.29.4 > /dev/null)
tar -xzf "$work/lodash-4.17.21.tgz" -C "$work" package/lodash.js
cp "$work/package/lodash.js" "$data/scripts/lodash.js"
tar -xzf "$work/moment-2.29.4.tgz" -C "$work" package/moment.js
cp "$work/package/moment.js" "$data/scripts/moment.js"
ls -l "$data/scripts"
