#!/usr/bin/env bash
# Installs the build into a staging root and checks the files against the
# list, the links and the login snippet against greetpad(7); then builds
# the stock package for Debian (a site's revision, GoogleTest and libvterm
# taken away), lints it, checks its fields, changelog, pages, conffiles and
# size, installs it into a scratch root and runs the installed programs under
# a pseudo-terminal, as shipped and then with a site's greetpad.conf; last,
# build settings reach the programs, and those that cannot be built stop
# the configure with their reason.
#   install_test.sh BUILD_DIR SOURCE_DIR TERMINAL_TEST_BINARY "COMMAND..."
# (the names after greetpad-, as the build lists them)
set -euo pipefail
build=$1 source=$2 terminal_tests=$3 commands=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

samples=$(cd "$source/examples" && ls -- *.TXT | sed 's/\.TXT$//')
[ -n "$samples" ] || fail "no sample data files in $source/examples"
# The files of an install under PREFIX, with SYSCONFDIR for its /etc.
expected_files() {
  local prefix=$1 etc=$2 changelog=${3:-changelog.gz}
  for c in $commands; do echo "$prefix/bin/greetpad-$c"; echo "$prefix/share/man/man1/greetpad-$c.1.gz"; done
  echo "$prefix/libexec/greetpad/greetpad"
  echo "$prefix/share/man/man7/greetpad.7.gz"
  for f in README.md "$changelog" copyright; do echo "$prefix/share/doc/greetpad/$f"; done
  for f in $samples; do echo "$prefix/share/doc/greetpad/examples/$f.TXT"; echo "$etc/greetpad/$f.TXT"; done
  echo "$etc/greetpad/greetpad.conf"
  echo "$prefix/share/lintian/overrides/greetpad"
  echo "$etc/profile.d/greetpad.sh"
  echo "$etc/default/greetpad"
}

# The login snippet as greetpad(7) prints it, unescaped.
snippet_in_manual() {
  zcat "$1" | sed -n '/^\.SH LOGIN SCRIPTS/,/^\.SH/p' | sed -n '/^\.nf$/,/^\.fi$/p' | sed '1d;$d' |
    sed -e 's/\\-/-/g' -e 's/\\e/\\/g'
}

# 1. The build as configured, staged.
stage=$scratch/stage
DESTDIR=$stage cmake --install "$build" >/dev/null
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
installed=$(cd "$stage" && find . -type f -o -type l | sed 's|^\./|/|' | sort)
diff <(expected_files "$prefix" "$prefix/etc" | sort) <(echo "$installed") || fail "installed files differ from the list"
for c in $commands; do
  [ "$(readlink "$stage$prefix/bin/greetpad-$c")" = ../libexec/greetpad/greetpad ] || fail "greetpad-$c is not a link to the program"
done
[ -x "$stage$prefix/libexec/greetpad/greetpad" ] || fail "the program file is not executable"
"$stage$prefix/bin/greetpad-check" "$stage$prefix"/etc/greetpad/*.TXT >/dev/null || fail "the installed samples do not check clean"
"$stage$prefix/bin/greetpad-check" --version | grep -q "^greetpad-check [0-9]" || fail "no version"
snippet=$stage$prefix/etc/profile.d/greetpad.sh
diff <(snippet_in_manual "$stage$prefix/share/man/man7/greetpad.7.gz") "$snippet" || fail "greetpad(7) prints another snippet"
grep -q "$prefix/etc/default/greetpad" "$snippet" || fail "the snippet does not read $prefix/etc/default/greetpad"
grep -q "$prefix/bin/greetpad-" "$snippet" || fail "the snippet does not run the programs of $prefix/bin"
sh -n "$snippet" || fail "the snippet is not valid sh"
[ -z "$(sh -c ". '$snippet'" 2>&1)" ] || fail "the snippet is not silent in a non-interactive shell"
grep -qx 'GREETPAD=none' "$stage$prefix/etc/default/greetpad" || fail "logins are turned on by default"
for page in "$stage$prefix"/share/man/man1/*.gz "$stage$prefix"/share/man/man7/*.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done

# 2. The stock package, as an archive would build it for Debian (a site's
# revision, the test libraries taken away), configured by a site through
# greetpad.conf alone.
site=$scratch/site
cmake -S "$source" -B "$site" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DGREETPAD_PACKAGE_RELEASE=2 -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON >"$scratch/configure.log" || fail "the stock configure failed"
grep -q "Tests not built: GoogleTest (Debian: libgtest-dev) and libvterm" "$scratch/configure.log" ||
  fail "configure does not say which test libraries are missing"
cmake --build "$site" >/dev/null || fail "the stock build failed"
(cd "$scratch" && cpack --config "$site/CPackConfig.cmake" -B "$scratch/package" >/dev/null)
deb=$(ls "$scratch"/package/greetpad_*.deb)
version=$(grep -m1 -oP 'project\(greetpad VERSION \K[0-9.]+' "$source/CMakeLists.txt")
[ "$(dpkg-deb -f "$deb" Package)" = greetpad ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version-2" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
dpkg-deb -f "$deb" Homepage | grep -q '^https://' || fail "no homepage"
dpkg-deb -f "$deb" Maintainer | grep -q '@' || fail "no maintainer"
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "no computed dependency on libc6: $(dpkg-deb -f "$deb" Depends)"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 2 ] || fail "no long description"
size=$(dpkg-deb -f "$deb" Installed-Size)
# utf8proc's Unicode tables and the checker's encoding detector, linked in,
# are about 450 kB of it.
[ "$size" -le 1450 ] || fail "installed size $size kB, more than 1450 kB"
contents=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' | sort)
diff <(expected_files /usr /etc changelog.Debian.gz | sort) <(echo "$contents") || fail "package files differ from the list"
diff <(expected_files /usr /etc | grep '^/etc/' | sort) <(dpkg-deb -I "$deb" conffiles | sort) ||
  fail "the conffiles are not everything under /etc"
dpkg-deb -x "$deb" "$scratch/unpacked"
zcat "$scratch/unpacked/usr/share/doc/greetpad/changelog.Debian.gz" | head -1 | grep -qF "greetpad ($version-2)" ||
  fail "the changelog does not begin with the package's version"
for page in "$scratch"/unpacked/usr/share/man/man*/*.gz; do
  zcat "$page" | head -1 | grep -qF "\"GREETPAD $version\"" || fail "$(basename "$page") does not give version $version"
done
grep -q 'hushlogin' "$scratch/unpacked/etc/profile.d/greetpad.sh" || fail "the snippet does not respect ~/.hushlogin"
if command -v lintian >/dev/null; then
  findings=$(TMPDIR=$scratch lintian -I --pedantic "$deb" 2>&1 | grep -v 'running with root privileges' || true)
  [ -z "$findings" ] || fail "lintian: $findings"
fi

if [ "$(id -u)" = 0 ]; then
  root=$scratch/root
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
  touch "$root/var/lib/dpkg/status"
  dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless --log=/dev/null -i "$deb" >/dev/null
  dpkg --root="$root" -s greetpad | grep -q '^Status: install ok installed' || fail "not installed in the scratch root"
  run_installed() {  # PROGRAM COMPANY TEXTS
    GREETPAD_INSTALLED_PROGRAM="$root/usr/bin/$1" GREETPAD_INSTALLED_DATA="$root/etc/greetpad" \
      GREETPAD_INSTALLED_COMPANY="$2" GREETPAD_INSTALLED_TEXTS="$3" "$terminal_tests" --gtest_filter='Installed.*' \
      >"$scratch/run.log" || { cat "$scratch/run.log"; fail "the installed $1 did not run as it should"; }
    grep -q '1 test' "$scratch/run.log" || fail "the installed program was not run"
  }
  run_installed greetpad-notice "ACME LUMBER AND PLUMBING COMPANY" " Attention all users... "
  # The site's own name, slogans, notice and count, from greetpad.conf alone.
  company="SCHÖNE MÖBEL & SÖHNE GMBH"
  conf=$root/etc/greetpad/greetpad.conf
  grep -q '^# COMPANY_NAME = ACME' "$conf" || fail "greetpad.conf as installed does not list COMPANY_NAME"
  cat >>"$conf" <<CONF
COMPANY_NAME = $company
NOTICE_SLOGAN_1 = Möbel seit 1920
BIBLE_SLOGAN_2 = Tische und Stühle
NOTICE_TITLE = " Wartung "
NOTICE = Wartung am Samstag.
NOTICE = Bitte abmelden bis 18 Uhr.
QUOTE_COUNT = 40
CONF
  for i in $(seq 6 40); do printf 'Quote %d\r\n- A\r\n*\r\n' "$i"; done >>"$root/etc/greetpad/QUOTES.TXT"
  run_installed greetpad-notice "$company" "Möbel seit 1920| Wartung |Wartung am Samstag.|Bitte abmelden bis 18 Uhr."
  run_installed greetpad-verse "$company" "Tische und Stühle"
  printf 'GREETPAD=weekday\nGREETPAD_DATA=%s\n' "$root/etc/greetpad" >"$scratch/defaults"
  "$root/usr/bin/greetpad-check" --strict --defaults "$scratch/defaults" >"$scratch/setup.log" ||
    { cat "$scratch/setup.log"; fail "the site's setup does not check clean"; }
  grep -q "QUOTES.TXT: 0 errors, 0 warnings, 0 notes (record file of greetpad-quote: 40 records, configured count 40)" \
    "$scratch/setup.log" || { cat "$scratch/setup.log"; fail "greetpad.conf's count does not reach every quote"; }
else
  echo "not root: the package is checked but not installed"
fi

# The site's texts and counts as build settings reach the programs' header.
cmake -S "$source" -B "$scratch/built" -DGREETPAD_TESTS=OFF -DGREETPAD_COMPANY_NAME="SCHÖNE MÖBEL" \
  -DGREETPAD_BIBLE_SLOGAN_1="Möbel" -DGREETPAD_QUOTE_COUNT=40 >/dev/null || fail "configure with build settings failed"
header=$scratch/built/generated/core/site.h
grep -qF 'kCompanyName = "SCH\303\226NE M\303\226BEL"' "$header" || fail "GREETPAD_COMPANY_NAME is not in the header"
grep -qF '{"BIBLE_SLOGAN_1", "M\303\266bel"}' "$header" || fail "GREETPAD_BIBLE_SLOGAN_1 is not in the header"
grep -qF '{"QUOTE_COUNT", "40"}' "$header" || fail "GREETPAD_QUOTE_COUNT is not in the header"

# 3. Settings that cannot be built: configure stops and says why.
printf 'one\ntwo\nthree\nfour\nfive\nsix\nseven\n' >"$scratch/seven-lines.txt"
printf '%073d\n' 0 >"$scratch/wide-line.txt"
while IFS='|' read -r setting value reason; do
  if cmake -S "$source" -B "$scratch/bad" -DGREETPAD_TESTS=OFF "-D$setting=$value" >"$scratch/bad.log" 2>&1; then
    fail "configure took $setting=$value"
  fi
  grep -q "$reason" "$scratch/bad.log" || { cat "$scratch/bad.log"; fail "configure did not say: $reason"; }
  rm -rf "$scratch/bad"
done <<LIST
GREETPAD_COMPANY_NAME|$(printf '中%.0s' $(seq 25))|GREETPAD_COMPANY_NAME: 50 characters, more than the 48 that fit
GREETPAD_COMPANY_NAME|$(printf 'A\033[2J')|GREETPAD_COMPANY_NAME: a control character at byte 2
GREETPAD_COMPANY_NAME|$(printf 'A%.0s' $(seq 49))|GREETPAD_COMPANY_NAME: 49 characters, more than the 48 that fit
GREETPAD_NOTICE_FILE|$scratch/seven-lines.txt|GREETPAD_NOTICE_FILE: 7 lines, more than the 6 the window shows
GREETPAD_NOTICE_FILE|$scratch/wide-line.txt|GREETPAD_NOTICE_FILE line 1: 73 characters, more than the 72 that fit
GREETPAD_QUOTE_COUNT|0|GREETPAD_QUOTE_COUNT: a count is a number from 1 to 32767
GREETPAD_BIBLE_SLOGAN_2|$(printf 's%.0s' $(seq 79))|GREETPAD_BIBLE_SLOGAN_2: 79 characters, more than the 78 that fit
LIST
echo "install and package: ok"
