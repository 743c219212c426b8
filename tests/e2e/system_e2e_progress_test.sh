#!/usr/bin/env bash
# The progress record of the whole system in a real terminal: four problems played (right, right
# at the second try, missed, right) are four lines of progress.csv, and `quendravolik --progress`
# reports them, with its chart in a terminal; with --no-progress handed on from quendravolik
# through the menu to the game nothing more is written.
#
# Usage: system_e2e_progress_test.sh <folder with the built programs, tune files and quendravolik>

source "$(dirname "$0")/system_e2e_lib.sh"
built="${1:?the folder of the built programs}"
[ -x "$built/quendravolik" ] || e2e_skip "$built/quendravolik has not been built yet"
e2e_setup "$built"
cp "$built/quendravolik" "$E2E_PROGRAM/"
printf '2\r\n' > "$E2E_PROGRAM/mix.dat"
record="$E2E_PROGRAM/progress.csv"

# The right answer of the problem on the rung of row `row`, once it stands there.
right_answer_at() {
  local a op b
  e2e_wait_until "a problem at row $1" e2e_has_problem_at "$1"
  read -r a op b <<<"$(e2e_problem_at "$1")"
  if [ "$op" = "+" ]; then echo $((a + b)); else echo $((a - b)); fi
}

# Types `digit` for the problem and waits until the count box shows `count` problems finished.
answer() {
  e2e_keys "$1"
  [ -z "${2:-}" ] || e2e_wait_for 9 32 "$(printf '%3d' "$2")"
}

e2e_start dovex
right=$(right_answer_at 21)
answer "$right" 1
right=$(right_answer_at 19)
answer $(((right + 1) % 10))
e2e_wait_until "the first wrong digit" e2e_shows 19 24 $(((right + 1) % 10))
answer "$right" 2
right=$(right_answer_at 17)
answer $(((right + 1) % 10))
e2e_wait_until "the first wrong digit" e2e_shows 17 24 $(((right + 1) % 10))
answer $(((right + 1) % 10)) 3
right=$(right_answer_at 21)
answer "$right" 4
e2e_keys Escape
e2e_wait_until "the end of the game" e2e_ended
e2e_tmux kill-server

[ -f "$record" ] || e2e_fail "no record was written"
[ "$(sed -n 1p "$record")" = $'date,time,mode,first_number,operator,second_number,first_answer,second_answer,right,first_seconds,second_seconds\r' ] ||
  e2e_fail "the record's header: $(sed -n 1p "$record")"
[ "$(wc -l < "$record")" = 5 ] || e2e_fail "the record holds $(wc -l < "$record") lines"
[ "$(cut -d, -f9 "$record" | tr -d '\r' | tail -n 4 | tr '\n' ' ')" = "yes yes no yes " ] ||
  e2e_fail "the record's verdicts: $(cat "$record")"
echo "PASSED: four problems played are four lines of the record"

# The report, printed to a file: the figures, and no chart. Started from another folder, it
# still reads the program folder's record.
elsewhere="$E2E_WORK/elsewhere"
mkdir -p "$elsewhere"
(cd "$elsewhere" && "$E2E_PROGRAM/quendravolik" --progress) > "$E2E_WORK/report" ||
  e2e_fail "quendravolik --progress ended with $?"
report_has() { grep -qxE -- "$1" "$E2E_WORK/report" || e2e_fail "no line '$1' in: $(cat "$E2E_WORK/report")"; }
report_has "Progress in $E2E_PROGRAM/progress.csv, on [0-9]{4}-[0-9]{2}-[0-9]{2}"
report_has "Days played +1 +0"
report_has "Problems +4 +0"
report_has "Right at the first try +2 \(50 %\) +0"
report_has "Right at the second try +1 \(25 %\) +0"
report_has "Missed +1 \(25 %\) +0"
report_has "Mean time to a right answer +[0-9]+\.[0-9] s +-"
grep -q "day by day" "$E2E_WORK/report" && e2e_fail "a chart in a report that is no terminal's"
echo "PASSED: quendravolik --progress reports them"

# In a terminal the report ends with its chart: a bar for today.
e2e_start "./quendravolik --progress" 80 40
e2e_wait_until "the end of the report" e2e_ended
e2e_screen | grep -qF "Right at the first try, day by day" || e2e_fail "no chart in the terminal"
e2e_screen | grep -qE "^  0 % └─+$" || e2e_fail "no foot of the chart"
e2e_tmux kill-server
echo "PASSED: in a terminal the report has its chart"

# A day that is none, and an option of the report alone, are usage errors.
code=0
(cd "$E2E_PROGRAM" && ./quendravolik --progress --since 2027-02-30) 2>"$E2E_WORK/err" || code=$?
[ "$code" = 2 ] && grep -qF "2027-02-30" "$E2E_WORK/err" || e2e_fail "--since 2027-02-30: $code"
code=0
(cd "$E2E_PROGRAM" && ./quendravolik --png x.png) 2>/dev/null || code=$?
[ "$code" = 2 ] && [ ! -e "$E2E_PROGRAM/x.png" ] || e2e_fail "--png without --progress: $code"
echo "PASSED: usage errors"

# --no-progress, handed on from quendravolik to the menu and from the menu to the game; started
# from another folder, the programs still play in the program folder.
before=$(e2e_file_hex progress.csv)
e2e_start "cd '$elsewhere' && '$E2E_PROGRAM/quendravolik' --terminal --no-progress"
e2e_expect_menu
e2e_keys 1
answer "$(right_answer_at 21)" 1
e2e_keys Escape
e2e_wait_until "the end of the game" e2e_ended
e2e_tmux kill-server
[ "$(e2e_file_hex progress.csv)" = "$before" ] || e2e_fail "a game with --no-progress wrote the record"
[ -z "$(ls -A "$elsewhere")" ] || e2e_fail "the programs wrote into the folder they were started from"
echo "PASSED: --no-progress keeps the record as it was"
