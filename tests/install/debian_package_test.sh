#!/usr/bin/env bash
# The Debian package of the build tree $1 (version $2): made with cpack, its library
# dependencies filled in by dpkg-shlibdeps, its copyright file and changelog in Debian's formats
# and checked by lintian, unpacked into a throw-away root, and played from there: the installed
# quendravolik run in the terminal from an unrelated folder, with HOME in a temporary folder,
# reaches the menu and the game, and --version prints the package's version.
set -euo pipefail
build="${1:?the build tree}"
version="${2:?the version}"
source "$(dirname "$0")/install_lib.sh"

for command in cpack dpkg-deb dpkg-shlibdeps tmux; do
  command -v "$command" >/dev/null || e2e_skip "$command is not installed"
done
install_setup

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$INSTALL_WORK/package" >"$INSTALL_WORK/cpack.log" 2>&1 ||
  { cat "$INSTALL_WORK/cpack.log"; e2e_fail "cpack could not make the package"; }
package="$INSTALL_WORK/package/quendravolik_${version}_amd64.deb"
[ -f "$package" ] || e2e_fail "no package quendravolik_${version}_amd64.deb"

[ "$(dpkg-deb -f "$package" Package)" = quendravolik ] || e2e_fail "the package's name"
[ "$(dpkg-deb -f "$package" Version)" = "$version" ] || e2e_fail "the package's version"
[ "$(dpkg-deb -f "$package" Architecture)" = amd64 ] || e2e_fail "the package's architecture"
depends=$(dpkg-deb -f "$package" Depends)
for library in libc6 libstdc++6 libncursesw6 libx11-6 zlib1g; do
  [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] ||
    e2e_fail "Depends lacks $library: $depends"
done
echo "PASSED: the package, its Depends: $depends"

root="$INSTALL_WORK/root"
dpkg-deb -x "$package" "$root"
for path in usr/bin/quendravolik usr/lib/quendravolik/dovpick usr/lib/quendravolik/dovex \
            usr/share/quendravolik/sheep usr/share/man/man6/quendravolik.6.gz \
            usr/share/applications/quendravolik.desktop usr/share/doc/quendravolik/copyright \
            usr/share/doc/quendravolik/changelog.gz; do
  [ -e "$root/$path" ] || e2e_fail "the package holds no /$path"
done
# The copyright file in the machine-readable format; the changelog's newest entry is this
# version's, made by the package's maintainer.
doc="$root/usr/share/doc/quendravolik"
head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  e2e_fail "the copyright file is not in the machine-readable format"
changelog=$(gzip -dc "$doc/changelog.gz")
[[ ${changelog%%$'\n'*} == "quendravolik ($version) "* ]] ||
  e2e_fail "the changelog's newest entry is '${changelog%%$'\n'*}'"
[[ $changelog == *$'\n'" -- $(dpkg-deb -f "$package" Maintainer)  "* ]] ||
  e2e_fail "the changelog's entry is not signed by the maintainer"
echo "PASSED: the copyright file and the changelog"

# Debian's own checks of the package, where lintian is installed. Known and left: the
# maintainer's address is a placeholder on localhost; the games section, whose commands Debian
# puts in /usr/games.
if command -v lintian >/dev/null; then
  known=bogus-mail-host,bogus-mail-host-in-debian-changelog
  known+=,package-section-games-but-contains-no-game
  findings=$(lintian --fail-on error,warning --suppress-tags "$known" "$package" 2>&1) ||
    { echo "$findings"; e2e_fail "lintian finds faults in the package"; }
  echo "PASSED: lintian"
else
  echo "lintian is not installed: the package's Debian checks are left out"
fi

shown=$("$root/usr/bin/quendravolik" --version)
[ "$shown" = "quendravolik (Quendravolik) $version" ] || e2e_fail "--version prints '$shown'"
echo "PASSED: --version"

elsewhere="$INSTALL_WORK/elsewhere"
home="$INSTALL_WORK/home"
mkdir "$elsewhere" "$home"
install_start "'$root/usr/bin/quendravolik' --terminal" "$elsewhere" "$home"
install_play_and_leave
[ -z "$(ls -A "$elsewhere")" ] || e2e_fail "the run wrote into its current folder: $(ls -A "$elsewhere")"
[ -L "$home/.local/share/quendravolik/sheep" ] || e2e_fail "no tune file linked into the user's folder"
[ -f "$home/.local/share/quendravolik/mix.dat" ] || e2e_fail "no mode file in the user's folder"
echo "PASSED: the unpacked package plays from an unrelated folder"
