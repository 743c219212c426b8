# Shared by the end-to-end tests: a program folder laid out as the run command lays it out, in a
# temporary folder, and a private tmux server whose one pane of 40 x 25 (unless told otherwise)
# runs the programs there, so that every screen row and column is one cell of the programs'
# screen. In a pane of another size, E2E_ROW_SHIFT and E2E_COLUMN_SHIFT say where the page
# stands: page row r is pane row r + E2E_ROW_SHIFT, page column c pane column c + E2E_COLUMN_SHIFT.
#
# Source it, then call e2e_setup <built program folder>. Exit code 77 tells the test runner the
# test was skipped.

set -euo pipefail
export LC_ALL=C.UTF-8
unset TMUX

E2E_TUNES=(sheep farmer humpty jackjill bopeep horner maryhad weasel bush sixpence indians mice
           market baabaa london lazymary billyboy)
E2E_TIMEOUT_S=${E2E_TIMEOUT_S:-20}

e2e_skip() {
  echo "SKIPPED: $*"
  exit 77
}

e2e_fail() {
  echo "FAILED: $*" >&2
  if [ -n "${E2E_SOCKET:-}" ]; then
    echo "--- the screen:" >&2
    e2e_screen | cat -n >&2 || true
  fi
  exit 1
}

e2e_cleanup() {
  if [ -n "${E2E_SOCKET:-}" ]; then
    tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$E2E_SOCKET"
  fi
  if [ -n "${E2E_WORK:-}" ]; then
    [ -n "${E2E_CLEANUP_HOOK:-}" ] && "$E2E_CLEANUP_HOOK" || true
    rm -rf "$E2E_WORK"
  fi
}

# Copies the two programs and the 17 tune files of `built` into a fresh program folder,
# $E2E_PROGRAM, and prepares a private tmux server.
e2e_setup() {
  local built=$1
  command -v tmux >/dev/null || e2e_skip "tmux is not installed"
  for name in dovpick dovex "${E2E_TUNES[@]}"; do
    [ -f "$built/$name" ] || e2e_skip "$built/$name has not been built yet"
  done
  E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/qv_e2e.XXXXXX")
  E2E_SOCKET="qv_e2e_$$_$RANDOM"
  trap e2e_cleanup EXIT
  trap "exit 1" TERM INT HUP
  E2E_PROGRAM="$E2E_WORK/program"
  mkdir "$E2E_PROGRAM"
  for name in dovpick dovex "${E2E_TUNES[@]}"; do cp "$built/$name" "$E2E_PROGRAM/"; done
  cat > "$E2E_WORK/tmux.conf" <<'EOF'
set -g status off
set -g default-terminal screen
EOF
}

E2E_ROW_SHIFT=0
E2E_COLUMN_SHIFT=0

# Writes the pane's script for program `name`, or for a shell command, and prints the command
# that runs it: the program runs in $E2E_PROGRAM, the current folder, as the run command does;
# its exit code goes to $E2E_WORK/exit_code, and the pane then stays as the program left the
# terminal until the test ends.
e2e_pane_command() {
  local command=$1
  [[ $command == */* || $command == *' '* ]] || command="./$command"
  cat > "$E2E_WORK/pane.sh" <<EOF
cd '$E2E_PROGRAM'
$command
echo \$? > '$E2E_WORK/exit_code'
exec sleep 3600
EOF
  echo "sh '$E2E_WORK/pane.sh'"
}

# Starts program `name` (or a shell command) in a pane of `columns` x `lines`, 40 x 25 unless
# told.
e2e_start() {
  rm -f "$E2E_WORK/exit_code"
  tmux -u -L "$E2E_SOCKET" -f "$E2E_WORK/tmux.conf" new-session -d -s e2e -x "${2:-40}" \
    -y "${3:-25}" -c "$E2E_PROGRAM" "$(e2e_pane_command "$1")" </dev/null
}

e2e_ended() { [ -s "$E2E_WORK/exit_code" ]; }

e2e_exit_code() { cat "$E2E_WORK/exit_code"; }

e2e_tmux() { tmux -u -L "$E2E_SOCKET" "$@"; }

# The 25 rows of the pane, one line each.
e2e_screen() { e2e_tmux capture-pane -p -t e2e; }

# Row `row` of the page, padded with blanks to 40 columns.
e2e_row() {
  local line
  line=$(e2e_screen | sed -n "$(($1 + E2E_ROW_SHIFT))p")
  line=${line:$E2E_COLUMN_SHIFT:40}
  printf '%s' "$line"
  printf '%*s' $((40 - ${#line})) ''
}

# The `length` cells of row `row` from column `column` (both from 1).
e2e_cells() {
  local row_text
  row_text=$(e2e_row "$1")
  printf '%s' "${row_text:$(($2 - 1)):$3}"
}

# True when row `row` shows `text` from column `column`.
e2e_shows() { [ "$(e2e_cells "$1" "$2" "${#3}")" = "$3" ]; }

# The problem on the game page's rung at row `row` as "a o b" (a digit, + or -, a digit), or
# nothing when that rung holds none.
e2e_problem_at() {
  local cells
  cells=$(e2e_cells "$1" 15 7)
  if [[ $cells =~ ^║([0-9])║([+-])║([0-9])║$ ]]; then
    echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]} ${BASH_REMATCH[3]}"
  fi
}
e2e_has_problem_at() { [ -n "$(e2e_problem_at "$1")" ]; }

# Waits until `command...` succeeds; fails with `what` after the timeout.
e2e_wait_until() {
  local what=$1
  shift
  local deadline=$((SECONDS + E2E_TIMEOUT_S))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || e2e_fail "timed out waiting for $what"
    sleep 0.1
  done
}

# Waits until row `row` shows `text` from column `column`.
e2e_wait_for() { e2e_wait_until "\"$3\" at row $1, column $2" e2e_shows "$@"; }

# Sends tmux key names (1, F1, Escape, ...) to the pane.
e2e_keys() { e2e_tmux send-keys -t e2e "$@"; }

# The bytes of file `name` of the program folder as hexadecimal, "missing" when there is none.
e2e_file_hex() {
  if [ -f "$E2E_PROGRAM/$1" ]; then
    od -An -tx1 -v "$E2E_PROGRAM/$1" | tr -d ' \n'
  else
    echo missing
  fi
}

e2e_expect_file() {
  local actual
  actual=$(e2e_file_hex "$1")
  [ "$actual" = "$2" ] || e2e_fail "$1 holds '$actual', expected '$2'"
}

# Checks the menu screen: the title box, the four items and the prompt.
e2e_expect_menu() {
  e2e_wait_for 20 1 "select ->:"
  e2e_shows 1 11 "╔═════════════════╗" || e2e_fail "the box top"
  e2e_shows 2 11 "║   QUENDRAVOLIK  ║" || e2e_fail "the title"
  e2e_shows 4 15 "addition &" || e2e_fail "the first subtitle"
  e2e_shows 6 15 "subtraction" || e2e_fail "the second subtitle"
  e2e_shows 7 11 "╚═════════════════╝" || e2e_fail "the box bottom"
  e2e_shows 11 11 "1..addition problems" || e2e_fail "item 1"
  e2e_shows 13 11 "2..subtraction problems" || e2e_fail "item 2"
  e2e_shows 15 11 "3..mixed problems" || e2e_fail "item 3"
  e2e_shows 17 11 "4..quit" || e2e_fail "item 4"
}
