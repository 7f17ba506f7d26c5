#!/usr/bin/env bash
# The defaults file read by the login snippet, under sh and bash, and by
# greetpad-check: a table of files, each run by the snippet in an
# interactive shell on a pseudo-terminal, with programs that only tell that
# they ran. Snippet and checker must agree on every row, with the program
# the row expects, and nothing in the file may run.
#   defaults_test.sh SNIPPET CHECKER DEFAULTS_FILE BIN_DIR
# (DEFAULTS_FILE and BIN_DIR as the snippet was built with them)
set -euo pipefail
snippet=$1 checker=$2 built_defaults=$3 built_bin=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
umask 022
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$scratch/bin" "$scratch/data" "$scratch/my data"
for name in quote trivia notice; do
  printf '#!/bin/sh\necho "RAN %s in $PWD"\n' "$name" >"$scratch/bin/greetpad-$name"
  chmod 755 "$scratch/bin/greetpad-$name"
done
printf 'Q\r\n- A\r\n*\r\n' >"$scratch/data/QUOTES.TXT"
printf 'Q?\r\n- A\r\n*\r\n' >"$scratch/data/TRIVIA.TXT"
printf 'Q\r\n- A\r\n*\r\n' >"$scratch/my data/QUOTES.TXT"
defaults=$scratch/defaults
sed -e "s|$built_defaults|$defaults|g" -e "s|$built_bin/greetpad-|$scratch/bin/greetpad-|g" "$snippet" \
  >"$scratch/snippet.sh"
grep -q "$scratch/bin/greetpad-" "$scratch/snippet.sh" || fail "the snippet does not run programs of $built_bin"

# What the snippet runs under SHELL: "PROGRAM in DIRECTORY", or nothing.
snippet_runs() {
  (cd "$scratch" && HOME=$scratch script -qec "$1 -i -c '. $scratch/snippet.sh'" /dev/null </dev/null) |
    tr -d '\r' | sed -n 's/^RAN //p' || true
}

# What the checker takes from the file: "PROGRAM in DIRECTORY" when it is a
# program and a directory, else nothing; and its exit status.
checker_runs() {
  local summary program data
  summary=$({ "$checker" --defaults "$defaults" || true; } | sed -n 's/^setup: .*(GREETPAD=\(.*\), data in \(.*\))$/\1|\2/p')
  program=${summary%%|*} data=${summary#*|}
  if [ -x "$scratch/bin/greetpad-$program" ] && [ -d "$data" ]; then echo "$program in $data"; fi
}

d=$scratch/data
rows=0
while IFS='|' read -r name contents expected flagged; do
  rows=$((rows + 1))
  printf '%b' "$contents" >"$defaults"
  rm -f "$scratch/PWNED"
  expected=${expected//@D/$d}
  expected=${expected//@M/$scratch/my data}
  for shell in sh bash; do
    got=$(snippet_runs "$shell")
    [ "$got" = "$expected" ] || fail "$name: the snippet under $shell runs '$got', not '$expected'"
    [ ! -e "$scratch/PWNED" ] || fail "$name: the snippet under $shell ran a command of the file"
  done
  got=$(checker_runs)
  [ "$got" = "$expected" ] || fail "$name: the checker takes '$got', not '$expected'"
  status=0
  "$checker" --defaults "$defaults" >"$scratch/check.log" || status=$?
  case $flagged in
    yes) [ "$status" = 1 ] || { cat "$scratch/check.log"; fail "$name: the checker does not flag the file"; } ;;
    no) [ "$status" = 0 ] || { cat "$scratch/check.log"; fail "$name: the checker flags the file"; } ;;
  esac
  [ ! -e "$scratch/PWNED" ] || fail "$name: the checker ran a command of the file"
done <<ROWS
plain|GREETPAD=quote\nGREETPAD_DATA=$d\n|quote in @D|no
CR LF line ends|GREETPAD=quote\r\nGREETPAD_DATA=$d\r\n|quote in @D|no
the package's own form|# Which program\nGREETPAD=none\n# The directory\nGREETPAD_DATA=$d\n||no
quotes and a comment after a blank|GREETPAD="quote"  # the quote program\nGREETPAD_DATA='$d'\n|quote in @D|no
a comment after a word|GREETPAD=trivia # the trivia\nGREETPAD_DATA=$d # here\n|trivia in @D|no
blanks at both ends|  GREETPAD=quote \t\n\tGREETPAD_DATA=$d  \n|quote in @D|no
export before the key|export GREETPAD=notice\nexport\tGREETPAD_DATA=$d\n|notice in @D|no
a directory with a blank in quotes|GREETPAD=quote\nGREETPAD_DATA="$scratch/my data"\n|quote in @M|no
the last line without its end|GREETPAD_DATA=$d\nGREETPAD=quote|quote in @D|no
the last assignment wins|GREETPAD=quote\nGREETPAD=trivia\nGREETPAD_DATA=/nowhere\nGREETPAD_DATA=$d\n|trivia in @D|no
a semicolon after the value|GREETPAD=quote;\nGREETPAD_DATA=$d\n||yes
a hash right after the value is part of it|GREETPAD=quote#x\nGREETPAD_DATA=$d\n||yes
blanks around the equals sign|GREETPAD = quote\nGREETPAD_DATA=$d\n||yes
a quote without its pair|GREETPAD="quote\nGREETPAD_DATA=$d\n||yes
a word after the quotes|GREETPAD='quote' trivia\nGREETPAD_DATA=$d\n||yes
two words|GREETPAD=quote trivia\nGREETPAD_DATA=$d\n||yes
a command on a line of its own|touch PWNED\nGREETPAD=quote\nGREETPAD_DATA=$d\n|quote in @D|yes
a command substitution|GREETPAD=\$(touch PWNED)quote\nGREETPAD_DATA=$d\n||yes
a command substitution in quotes is text|GREETPAD=quote\nGREETPAD_DATA="\$(touch PWNED)$d"\n||yes
backquotes|GREETPAD=\`touch PWNED\`\nGREETPAD_DATA=$d\n||yes
a variable is not expanded|GREETPAD=quote\nGREETPAD_DATA="\$HOME/data"\n||yes
a commented-out choice|# GREETPAD=quote\nGREETPAD_DATA=$d\n||no
another key|GREETPAD=quote\nGREETPAD_DATA=$d\nPATH=/tmp\n|quote in @D|no
CR line ends alone|GREETPAD=quote\rGREETPAD_DATA=$d\r||yes
ROWS
[ "$rows" -ge 20 ] || fail "only $rows rows were tried"
echo "defaults file: $rows rows agree"
