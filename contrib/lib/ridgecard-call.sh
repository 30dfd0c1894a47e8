# shellcheck shell=bash
# What the scripts that take a call without a board (telnet/ridgecard-telnet,
# ssh/ridgecard-ssh, serial/ridgecard-serial) share: their settings, a free
# node, the caller's name, and the call itself: its drop file and the one
# line of ridge-c. They read it from here (share/ridgecard/contrib/lib/
# under the prefix); it is no program of its own.
#
# The script sets rc_prog (its name, for the sysop's messages), calls
# rc_start GAME_DIRECTORY, takes a node (rc_take_node, or sets rc_node) and
# the caller's name (rc_ask_name, or sets rc_name), and ends with rc_run
# COMM_TYPE.
#
# Settings from the environment:
#   RIDGECARD_NODES    calls at once, nodes 1..N (default 1)
#   RIDGECARD_MINUTES  minutes a call may last (default 60)
#   RIDGECARD_SPEED    the speed shown to the sysop and logged (default 38400)
#   RIDGECARD_WORDS    words for ridge-c, any of UTF8, ALIAS and SPLIT, in
#                      any letter case, separated by blanks (default: none)
#   RIDGECARD_NAME     the caller's name; when set, nobody is asked
#   RIDGE_C            the game program (default: ridge-c in the game's
#                      directory, else the one installed with the scripts,
#                      bin/ridge-c under their prefix, else on the PATH)
#   RIDGECARD_LOG      a file for what the script and ridge-c tell the sysop
#                      (default: standard error)
#   TMPDIR             where each call's drop file is written (default /tmp)

export LC_ALL=C
# Where this library is installed: share/ridgecard/contrib/lib/ under the
# prefix whose bin/ holds the ridge-c installed with it.
rc_lib_dir=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
if [[ -n ${RIDGECARD_LOG:-} ]]; then exec 2>>"$RIDGECARD_LOG"; fi

rc_say() { printf '%s\r\n' "$*"; }

# Tells the caller and the sysop why the call ends here; the pause lets the
# words reach the caller before the connection closes.
# shellcheck disable=SC2154  # rc_prog is the script's
rc_fail() {
  rc_say "$1"
  printf '%s: %s\n' "$rc_prog" "${2:-$1}" >&2
  sleep 1
  exit 1
}

rc_unavailable() { rc_fail "Ridgecard is not available." "$1"; }

# Enters the game's directory and checks the settings: rc_nodes,
# rc_minutes, rc_speed, rc_options (the words as ridge-c's options) and
# rc_ridge_c. The game directory must have its configuration: without one
# ridge-c would start rc_setup on the caller's line.
rc_start() {
  cd "$1" 2>/dev/null || rc_unavailable "no game directory $1"
  rc_nodes=${RIDGECARD_NODES:-1}
  rc_minutes=${RIDGECARD_MINUTES:-60}
  rc_speed=${RIDGECARD_SPEED:-38400}
  [[ $rc_nodes =~ ^[1-9][0-9]{0,2}$ ]] || rc_unavailable "RIDGECARD_NODES: not a number"
  [[ $rc_minutes =~ ^[0-9]{1,4}$ ]] || rc_unavailable "RIDGECARD_MINUTES: not a number"
  [[ $rc_speed =~ ^[0-9]{1,9}$ ]] || rc_unavailable "RIDGECARD_SPEED: not a number"
  rc_options=()
  local word words
  read -r -a words <<<"${RIDGECARD_WORDS:-}"
  for word in "${words[@]}"; do
    case ${word^^} in
      UTF8 | ALIAS | SPLIT) rc_options+=("--${word,,}") ;;
      *) rc_unavailable "RIDGECARD_WORDS: '$word' is none of UTF8, ALIAS and SPLIT" ;;
    esac
  done
  [[ -f RIDGE-C.CFG ]] || rc_unavailable "no RIDGE-C.CFG in $PWD: run rc_setup there first"
  rc_ridge_c=${RIDGE_C:-}
  if [[ -z $rc_ridge_c ]]; then
    local installed=${rc_lib_dir%/share/ridgecard/contrib/lib}/bin/ridge-c
    if [[ -x ./ridge-c ]]; then
      rc_ridge_c=./ridge-c
    elif [[ $rc_lib_dir == */share/ridgecard/contrib/lib && -x $installed ]]; then
      rc_ridge_c=$installed
    else
      rc_ridge_c=$(command -v ridge-c)
    fi
  fi
  [[ -n $rc_ridge_c && -x $rc_ridge_c ]] || rc_unavailable "ridge-c not found"
}

# Takes a free node, rc_node: the first of 1..RIDGECARD_NODES whose lock in
# .node-locks/ of the game's directory nobody holds. Descriptor 9 holds the
# lock until the script ends; every script of this kind running in the
# game's directory draws from the same nodes.
rc_take_node() {
  mkdir -p .node-locks || rc_unavailable "cannot make $PWD/.node-locks"
  rc_node=0
  local n unopened=""
  for ((n = 1; n <= rc_nodes; n++)); do
    if ! { exec 9>".node-locks/node$n.lock"; } 2>/dev/null; then
      unopened+=" $n"
      continue
    fi
    if flock -n 9; then
      rc_node=$n
      break
    fi
    exec 9>&-
  done
  if ((rc_node == 0)); then
    [[ -z $unopened ]] ||
      rc_unavailable "cannot open the lock of node(s)$unopened in $PWD/.node-locks"
    rc_fail "All lines of Ridgecard are busy. Please call again later." "all $rc_nodes nodes busy"
  fi
}

# One line the caller types, in rc_line: on a terminal its own line editing
# does the work; on a telnet connection (a client in its line mode) the
# line comes as typed (CR LF, CR NUL or LF ends it), telnet commands left
# out.
rc_read_byte() { IFS= read -r -n 1 -d '' -t "$1" rc_byte; }
rc_read_line() {
  rc_line=""
  if [[ -t 0 ]]; then
    IFS= read -r -t 120 rc_line
    return
  fi
  local verb
  while rc_read_byte 120; do
    case $rc_byte in
      $'\xff')  # a telnet command: IAC verb [option], or IAC SB ... IAC SE
        rc_read_byte 5 || return 1
        verb=$rc_byte
        case $verb in
          $'\xfb' | $'\xfc' | $'\xfd' | $'\xfe') rc_read_byte 5 || return 1 ;;
          $'\xfa')
            while rc_read_byte 5; do
              [[ $rc_byte == $'\xff' ]] && rc_read_byte 5 && [[ $rc_byte == $'\xf0' ]] && break
            done ;;
        esac ;;
      $'\r' | $'\n')
        [[ $rc_byte == $'\r' ]] && rc_read_byte 0.3  # its LF or NUL
        return 0 ;;
      $'\b' | $'\x7f') rc_line=${rc_line%?} ;;
      *)
        [[ $rc_byte == [[:print:]] && ${#rc_line} -lt 25 ]] && rc_line+=$rc_byte ;;
    esac
  done
  return 1
}

# The caller's name, rc_name: RIDGECARD_NAME, else asked up to three times.
# A caller who goes away or gives none ends the call.
rc_ask_name() {
  rc_name=${RIDGECARD_NAME:-}
  local _
  for _ in 1 2 3; do
    [[ -n ${rc_name// /} ]] && break
    printf '\r\nRidgecard - your name please: '
    rc_read_line || exit 0
    rc_name=$rc_line
  done
  rc_name=$(printf '%s' "$rc_name" | tr -cd '[:print:]' | sed 's/^ *//; s/ *$//' | cut -c 1-25)
  [[ -n $rc_name ]] || exit 0
}

# Runs the call and ends the script with ridge-c's status. The call's
# DOOR32.SYS, in a directory of its own under TMPDIR: comm type $1 (1 a
# terminal, 2 telnet) on descriptor 0, speed, board, record, real name,
# alias, security, minutes, emulation (rc_emulation: 1 ANSI, the default;
# 0 asks the caller), node. Then the one line of ridge-c, the caller on
# standard input/output.
#
# A hang-up of the caller's terminal reaches ridge-c itself, which ends the
# call its own way; the script waits for that, holding the node, and removes
# the drop file. The hang-up may reach the script's process group again
# after ridge-c has ended (when the login's shell that leads the session
# goes): the clean-up ignores it, or it would kill rm.
rc_run() {
  trap : HUP
  rc_call_dir=$(mktemp -d "${TMPDIR:-/tmp}/ridgecard-call.XXXXXX") ||
    rc_unavailable "cannot make a directory for the drop file in ${TMPDIR:-/tmp}"
  local drop_file=$rc_call_dir/DOOR32.SYS
  printf '%s\r\n' "$1" 0 "$rc_speed" "$rc_prog" 0 "$rc_name" "$rc_name" 10 "$rc_minutes" \
    "${rc_emulation:-1}" "$rc_node" >"$drop_file" || {
    rm -rf "$rc_call_dir"
    rc_unavailable "cannot write $drop_file"
  }
  "$rc_ridge_c" --dropfile "$drop_file" --node "$rc_node" --stdio "${rc_options[@]}" 9>&-
  local status=$?
  trap '' HUP
  rm -rf "$rc_call_dir"
  exit $status
}
