#!/usr/bin/env bash
# make install into a temporary root: the program, a manual page that renders lint-free and names every
# option of --help, and a bash completion that completes the options. Usage: install_test.sh BUILD-DIR
set -euo pipefail
build=${1:?usage: install_test.sh BUILD-DIR}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$root cmake --install "$build" --prefix /usr/local > /dev/null
bin=$root/usr/local/bin/brevant
page=$root/usr/local/share/man/man1/brevant.1
completion=$root/usr/local/share/bash-completion/completions/brevant
[ -x "$bin" ] || fail "no program in bin"
[ -f "$page" ] || fail "no manual page"
[ -f "$completion" ] || fail "no bash completion"

version=$("$bin" --version)
[[ $version =~ ^Brevant\ [0-9]+\.[0-9]+ ]] || fail "--version says '$version'"
grep -q "\"Brevant ${version#Brevant }\"" "$page" || fail "the manual page does not carry version ${version#Brevant }"

lint=$(mandoc -T lint -W warning "$page" 2>&1 || true)
[ -z "$lint" ] || fail "mandoc -T lint: $lint"
warnings=$(groff -man -T utf8 -ww -z "$page" 2>&1 || true)
[ -z "$warnings" ] || fail "groff -ww: $warnings"
MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q '^SYNOPSIS' || fail "man -l does not render the page"

# Every option that --help names is described in the manual page.
rendered=$(MANWIDTH=200 man -l "$page" 2>/dev/null | col -b)
for option in $("$bin" --help | grep -o -- '--\?[a-z][a-z-]*\(=[a-z]*\)\?' | sort -u); do
    grep -q -- "$option" <<< "$rendered" || fail "the manual page does not name $option"
done

# The completion offers the options that start with what is typed.
completed=$(PATH=$root/usr/local/bin:$PATH bash -c '
    source "$1"
    COMP_WORDS=(brevant --sa); COMP_CWORD=1; _brevant; echo "${COMPREPLY[*]}"' _ "$completion")
[ "$completed" = "--save" ] || fail "completion of --sa gave '$completed'"
echo "install layout ok"
