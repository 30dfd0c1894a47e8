# What the scripts that take a call without a board (telnet/ridgecard-telnet,
# ssh/ridgecard-ssh) share: their settings, a free node, the caller's name,
# the call's drop file and the run of ridge-c. They read it from here
# (share/ridgecard/contrib/lib/ under the prefix); it is no program of its
# own.
#
# The script sets rc_prog (its name, for the sysop's messages) and then
# calls, in this order: rc_start GAME_DIRECTORY, rc_take_node, rc_ask_name
# (or sets rc_name itself), rc_write_drop_file COMM_TYPE, rc_run.
#
# Settings from the environment:
#   RIDGECARD_NODES    calls at once, nodes 1..N (default 1)
#   RIDGECARD_MINUTES  minutes a call may last (default 60)
#   RIDGECARD_SPEED    the speed shown to the sysop and logged (default 38400)
#   RIDGECARD_WORDS    words for ridge-c, any of UTF8, ALIAS and SPLIT, in
#                      any letter case, separated by blanks (default: none)
#   RIDGECARD_NAME     the caller's name; when set, nobody is asked
#   RIDGE_C            the game program (default: ridge-c in the game's
#                      directory, else on the PATH)
#   RIDGECARD_LOG      a file for what the script and ridge-c tell the sysop
#                      (default: standard error)

export LC_ALL=C
if [[ -n ${RIDGECARD_LOG:-} ]]; then exec 2>>"$RIDGECARD_LOG"; fi

rc_say() { printf '%s\r\n' "$*"; }

# Tells the caller and the sysop why the call ends here; the pause lets the
# words reach the caller before the connection closes.
rc_fail() {
  rc_say "$1"
  printf '%s: %s\n' "$rc_prog" "${2:-$1}" >&2
  sleep 1
  exit 1
}

rc_unavailable() { rc_fail "Ridgecard is not available." "$1"; }

# Line $1 of the configuration, trimmed.
rc_config_line() {
  sed -n "${1}p" RIDGE-C.CFG | tr -d '\r' | sed 's/^ *//; s/ *$//'
}

# Enters the game's directory and checks the settings and the configuration.
rc_start() {
  cd "$1" 2>/dev/null || rc_unavailable "no game directory $1"
  rc_nodes=${RIDGECARD_NODES:-1}
  rc_minutes=${RIDGECARD_MINUTES:-60}
  rc_speed=${RIDGECARD_SPEED:-38400}
  [[ $rc_nodes =~ ^[1-9][0-9]{0,2}$ ]] || rc_unavailable "RIDGECARD_NODES: not a number"
  [[ $rc_minutes =~ ^[0-9]{1,4}$ ]] || rc_unavailable "RIDGECARD_MINUTES: not a number"
  [[ $rc_speed =~ ^[0-9]{1,9}$ ]] || rc_unavailable "RIDGECARD_SPEED: not a number"
  rc_words=()
  local word words
  read -r -a words <<<"${RIDGECARD_WORDS:-}"
  for word in "${words[@]}"; do
    case ${word^^} in
      UTF8 | ALIAS | SPLIT) rc_words+=("${word^^}") ;;
      *) rc_unavailable "RIDGECARD_WORDS: '$word' is none of UTF8, ALIAS and SPLIT" ;;
    esac
  done

  [[ -f RIDGE-C.CFG ]] || rc_unavailable "no RIDGE-C.CFG in $PWD"
  rc_drop_name=$(rc_config_line 6)
  rc_node_var=$(rc_config_line 10)
  rc_info_path=$(rc_config_line 11)
  [[ ${rc_drop_name^^} == DOOR32.SYS ]] ||
    rc_unavailable "RIDGE-C.CFG line 6 must name DOOR32.SYS, not '$rc_drop_name'"
  [[ -n $rc_node_var ]] || rc_nodes=1  # without a node variable every call is node 1
  [[ -z $rc_node_var || $rc_node_var =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] ||
    rc_unavailable "RIDGE-C.CFG line 10: '$rc_node_var' is no variable name"

  rc_ridge_c=${RIDGE_C:-}
  if [[ -z $rc_ridge_c ]]; then
    if [[ -x ./ridge-c ]]; then rc_ridge_c=./ridge-c; else rc_ridge_c=$(command -v ridge-c); fi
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
    [[ -z $unopened ]] || rc_unavailable "cannot open the lock of node(s)$unopened in $PWD/.node-locks"
    rc_fail "All lines of Ridgecard are busy. Please call again later." "all $rc_nodes nodes busy"
  fi

  # The node's drop-file directory: record $rc_node of DOORINFO.DAT (46
  # bytes: port 4, interrupt 2, directory 40), found in any letter case.
  local info_file
  info_file=$(find "${rc_info_path:-.}" -maxdepth 1 -iname DOORINFO.DAT -print -quit 2>/dev/null)
  rc_node_dir=""
  if [[ -n $info_file ]]; then
    rc_node_dir=$(dd if="$info_file" bs=46 skip=$((rc_node - 1)) count=1 2>/dev/null |
                  cut -b 7-46 | sed 's/^ *//; s/ *$//')
  fi
  if [[ -z $rc_node_dir ]] && ((rc_nodes > 1)); then
    rc_unavailable "node $rc_node has no drop-file directory in DOORINFO.DAT"
  fi
  if [[ -n $rc_node_dir ]]; then
    [[ $rc_node_dir == */ ]] || rc_node_dir+=/
    mkdir -p "$rc_node_dir" || rc_unavailable "cannot make $rc_node_dir"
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

# The node's DOOR32.SYS: comm type $1 (1 a terminal, 2 telnet) on
# descriptor 0, speed, board, record, real name, alias, security, minutes,
# emulation 1 (ANSI), node.
rc_write_drop_file() {
  rc_drop_file="$rc_node_dir$rc_drop_name"
  printf '%s\r\n' "$1" 0 "$rc_speed" "$rc_prog" 0 "$rc_name" "$rc_name" 10 "$rc_minutes" 1 \
    "$rc_node" >"$rc_drop_file" || rc_unavailable "cannot write $rc_drop_file"
}

# Runs the call and ends the script with ridge-c's status. A hang-up of the
# caller's terminal reaches ridge-c itself, which ends the call its own way;
# the script waits for that, holding the node, and removes the drop file.
# The hang-up may reach the script's process group only after ridge-c has
# ended (when the login's shell that leads the session goes): the clean-up
# ignores it, or it would kill rm.
rc_run() {
  trap : HUP
  [[ -n $rc_node_var ]] && export "$rc_node_var=$rc_node"
  "$rc_ridge_c" "${rc_words[@]}" 9>&-
  local status=$?
  trap '' HUP
  rm -f "$rc_drop_file"
  exit $status
}
