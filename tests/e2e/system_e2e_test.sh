#!/usr/bin/env bash
# The whole system in a real terminal, from a program folder laid out as the run command lays it
# out: the menu, addition, answers read off the screen, help, back to the menu, mixed problems,
# keys typed ahead across both hand-overs, subtraction, and Esc back to a clean terminal.
#
# Usage: system_e2e_test.sh <folder with the built dovpick, dovex and tune files>

source "$(dirname "$0")/system_e2e_lib.sh"
e2e_setup "${1:?the folder of the built programs}"

# A stale mode file, as an earlier run could have left it.
printf '0\r\n' > "$E2E_PROGRAM/mix.dat"

# Answers the problem on the rung of row `row` rightly; `count` problems are then answered.
answer_problem() {
  local row=$1 count=$2 a op b
  e2e_wait_until "a problem at row $row" e2e_has_problem_at "$row"
  read -r a op b <<<"$(e2e_problem_at "$row")"
  if [ "$op" = "+" ]; then
    e2e_keys $((a + b))
  else
    e2e_keys $((a - b))
  fi
  e2e_wait_for 9 32 "$(printf '%3d' "$count")"
}

# The help text of a page: rows 1 to 23, without the prompt row and its blinking block.
help_text() { e2e_screen | sed -n 1,23p; }

# Pages through the three help pages from the first one back to the game page.
page_through_help() {
  e2e_wait_for 25 23 "F1 to continue :"
  e2e_keys F1
  e2e_wait_for 24 23 "F1 to continue :"
  local page2
  page2=$(help_text)
  e2e_keys F1
  e2e_wait_until "the third help page" \
    eval '[ "$(help_text)" != "$page2" ] && e2e_shows 24 23 "F1 to continue :"'
  e2e_keys F1
  e2e_wait_for 24 1 "F1 = HELP     F2 = MENU      Esc = QUIT"
}

e2e_start dovpick

# The menu, with the mode file emptied at its start.
e2e_expect_menu
e2e_expect_file mix.dat ""

# 1, and F1 typed during the hand-over: the game starts in addition and shows its help first.
e2e_keys 1 F1
page_through_help
e2e_shows 15 30 "  ADD  " || e2e_fail "the mode label of addition"
e2e_expect_file mix.dat "320d0a"

# Three problems answered, climbing a rung each.
answer_problem 21 1
answer_problem 19 2
answer_problem 17 3
e2e_wait_for 5 31 "100"

# Help, and the game page back unchanged.
e2e_has_problem_at 15 || e2e_wait_until "the fourth problem" e2e_has_problem_at 15
before_help=$(e2e_problem_at 15)
e2e_keys F1
page_through_help
[ "$(e2e_problem_at 15)" = "$before_help" ] || e2e_fail "the problem changed across help"

# F2: the menu again, with the mode file emptied.
e2e_keys F2
e2e_expect_menu
e2e_expect_file mix.dat ""

# 3: mixed problems.
e2e_keys 3
e2e_wait_for 15 30 "ADD/SUB"
e2e_expect_file mix.dat "300d0a"
answer_problem 21 1

# F2 with 2 typed during the hand-over: the menu takes it and starts subtraction.
e2e_keys F2 2
e2e_wait_for 15 30 "  SUB  "
e2e_expect_file mix.dat "310d0a"
answer_problem 21 1

# Esc: the program ends with exit code 0 and leaves a clean terminal.
e2e_keys Escape
e2e_wait_until "the end of the program" e2e_ended
status=$(e2e_exit_code)
[ "$status" = 0 ] || e2e_fail "exit code $status"
[ "$(e2e_tmux display-message -p -t e2e '#{alternate_on}')" = 0 ] || e2e_fail "alternate screen left on"
[ "$(e2e_tmux display-message -p -t e2e '#{cursor_flag}')" = 1 ] || e2e_fail "cursor left hidden"
leftover=$(e2e_screen | tr -d ' \n')
[ -z "$leftover" ] || e2e_fail "the terminal was left with text on it"

echo "PASSED: menu, addition, help, menu, mixed, subtraction, quit"
