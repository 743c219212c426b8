#!/usr/bin/env bash
# The command lines of the installed programs and the tune checker (build tree $1 of version $2,
# installed into a temporary prefix): --help and --version print on standard output and end
# with exit code 0, quendravolik's --help naming the folder the programs use, installed and in
# the build's program folder; an unknown option prints the usage on standard error and ends with
# 2; none of them needs a terminal, and none writes a file: the current folder, which is also
# HOME, stays empty, and the install tree stays as it was.
set -euo pipefail
export LC_ALL=C.UTF-8
build="${1:?the build tree}"
version="${2:?the version}"
work=$(mktemp -d "${TMPDIR:-/tmp}/qv_command_line.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
before=$(cd "$prefix" && find . -printf '%p %y %s %l %T@\n' | LC_ALL=C sort)
fresh="$work/fresh"
mkdir "$fresh"

# program | arguments | exit code | text on standard output | text on standard error
# ("-" for nothing at all)
cases=(
  "bin/quendravolik|--help|0|Usage: quendravolik|-"
  "bin/quendravolik|--help|0|tune files, in a folder of|-"
  "bin/quendravolik|--help|0|  $fresh/.local/share/quendravolik|-"
  "bin/quendravolik|-h|0|Usage: quendravolik|-"
  "bin/quendravolik|--version|0|quendravolik (Quendravolik) $version|-"
  "bin/quendravolik|-V|0|quendravolik (Quendravolik) $version|-"
  "bin/quendravolik|--bogus|2|-|unknown option '--bogus'"
  "bin/quendravolik|--terminal extra|2|-|Usage: quendravolik"
  "bin/quendravolik-tunecheck|--help|0|usage: quendravolik-tunecheck [--wav OUT.wav] FILE...|-"
  "bin/quendravolik-tunecheck|--version|0|quendravolik-tunecheck (Quendravolik) $version|-"
  "bin/quendravolik-tunecheck|--bogus|2|-|usage: quendravolik-tunecheck"
  "lib/quendravolik/dovpick|--help|0|Usage: dovpick|-"
  "lib/quendravolik/dovpick|--version|0|dovpick (Quendravolik) $version|-"
  "lib/quendravolik/dovpick|-V|0|dovpick (Quendravolik) $version|-"
  "lib/quendravolik/dovpick|--bogus|2|-|unknown option '--bogus'"
  "lib/quendravolik/dovpick|--mute extra|2|-|Usage: dovpick"
  "lib/quendravolik/dovex|--help|0|Usage: dovex|-"
  "lib/quendravolik/dovex|--version|0|dovex (Quendravolik) $version|-"
  "lib/quendravolik/dovex|-V|0|dovex (Quendravolik) $version|-"
  "lib/quendravolik/dovex|--bogus|2|-|unknown option '--bogus'"
  "lib/quendravolik/dovex|--wide extra|2|-|Usage: dovex"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r program arguments expected_code expected_out expected_err <<<"$entry"
  what="$program $arguments"
  code=0
  # shellcheck disable=SC2086  # the arguments are split on purpose
  (cd "$fresh" && env -u XDG_DATA_HOME HOME="$fresh" timeout 10 "$prefix/$program" $arguments \
     </dev/null >"$work/out" 2>"$work/err") || code=$?
  [ "$code" = "$expected_code" ] || fail "$what: exit code $code, expected $expected_code"
  if [ "$expected_out" = - ]; then
    [ ! -s "$work/out" ] || fail "$what: printed on standard output: $(cat "$work/out")"
  else
    grep -qF -- "$expected_out" "$work/out" || fail "$what: no '$expected_out' on standard output"
  fi
  if [ "$expected_err" = - ]; then
    [ ! -s "$work/err" ] || fail "$what: printed on standard error: $(cat "$work/err")"
  else
    grep -qF -- "$expected_err" "$work/err" || fail "$what: no '$expected_err' on standard error"
  fi
  [ -z "$(ls -A "$fresh")" ] || { fail "$what: wrote $(ls -A "$fresh")"; rm -rf "${fresh:?}"/* "$fresh"/.[!.]*; }
done
[ "$(cd "$prefix" && find . -printf '%p %y %s %l %T@\n' | LC_ALL=C sort)" = "$before" ] ||
  fail "the install tree was written"

# In a program folder (the build's) the programs use that folder wherever quendravolik is
# started from, and --help names it.
if [ -x "$build/program/quendravolik" ]; then
  help=$(cd "$fresh" && "$build/program/quendravolik" --help)
  program_folder=$(cd "$build/program" && pwd -P)
  [[ $help == *"find their tune files, in their own"$'\n'"folder:"$'\n'"  $program_folder"$'\n'* ]] ||
    fail "quendravolik --help in the program folder: $help"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "command lines: ${#cases[@]} cases passed"
