#!/usr/bin/env bash
# Installs into a scratch prefix and checks the files against the list;
# builds the Debian package and checks its fields and contents; lints the
# manual pages; as root, installs the package into a scratch root and runs
# one installed program under a pseudo-terminal.
#   install_test.sh BUILD_DIR SOURCE_DIR TERMINAL_TEST_BINARY
set -euo pipefail
build=$1 source=$2 terminal_tests=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

programs="trivia bibleq verse birthday events notice quote"
expected=$(
  for p in $programs; do echo "bin/greetpad-$p"; echo "share/man/man1/greetpad-$p.1"; done
  echo bin/greetpad-check; echo share/man/man1/greetpad-check.1
  echo share/man/man7/greetpad.7
  for f in BIBLE BIRTHDAY EVENTS QUOTES TRIVIA VERSES; do echo "share/greetpad/$f.TXT"; done
  echo share/greetpad/greetpad.sh
)

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
installed=$(cd "$scratch/prefix" && find . -type f | sed 's|^\./||' | sort)
diff <(echo "$expected" | sort) <(echo "$installed") || fail "installed files differ from the list"
for p in $programs check; do [ -x "$scratch/prefix/bin/greetpad-$p" ] || fail "greetpad-$p is not executable"; done
"$scratch/prefix/bin/greetpad-check" "$scratch"/prefix/share/greetpad/*.TXT >/dev/null || fail "the installed samples do not check clean"

for page in "$source"/man/*.1 "$source"/man/*.7; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done

(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -B "$scratch/package" >/dev/null)
deb=$(ls "$scratch"/package/greetpad_*.deb)
version=$(grep -m1 -oP 'project\(greetpad VERSION \K[0-9.]+' "$source/CMakeLists.txt")
[ "$(dpkg-deb -f "$deb" Package)" = greetpad ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "no computed dependency on libc6: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -f "$deb" Description | grep -q 'login' || fail "no description"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 2 ] || fail "no long description"
contents=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort)
diff <(echo "$expected" | sort) <(echo "$contents") || fail "package files differ from the list"

if [ "$(id -u)" = 0 ]; then
  root="$scratch/root"
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
  touch "$root/var/lib/dpkg/status"
  dpkg --root="$root" --force-depends --force-not-root --log=/dev/null -i "$deb" >/dev/null
  dpkg --root="$root" -s greetpad | grep -q '^Status: install ok installed' || fail "not installed in the scratch root"
  GREETPAD_INSTALLED_PROGRAM="$root/usr/bin/greetpad-notice" GREETPAD_INSTALLED_DATA="$root/usr/share/greetpad" \
    "$terminal_tests" --gtest_filter='Installed.*' --gtest_brief=1 | tail -n 3
  GREETPAD_INSTALLED_PROGRAM="$root/usr/bin/greetpad-notice" GREETPAD_INSTALLED_DATA="$root/usr/share/greetpad" \
    "$terminal_tests" --gtest_filter='Installed.*' >/dev/null || fail "the installed program did not run"
else
  echo "not root: the package is checked but not installed"
fi
echo "install and package: ok"
