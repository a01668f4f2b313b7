# SPDX-License-Identifier: MIT
# Bash completion of pelorin: commands, options, drive letters and the values some options take.
#
# The commands and each command's options are read from the tool's own help (`pelorin help`,
# `pelorin help COMMAND`), so whatever the help lists is completed, with nothing to add here.
# Which options take a value comes from the help too. Only what the values are is known here,
# in _pelorin_values: a new option that takes a fixed set of words, a file or a folder gets its
# line there; one that takes any text needs nothing.

# The command words of `pelorin help`: the first word of each synopsis under "Commands:", and of
# each alternative a synopsis gives ("eject | close").
_pelorin_commands() {
  "$1" help 2>/dev/null | awk '
    /^Commands:/ { inside = 1; next }
    /^[^ ]/ { inside = 0 }
    inside && /^  [^ ]/ {
      synopsis = substr($0, 3); sub(/  .*/, "", synopsis)
      n = split(synopsis, alternatives, / \| /)
      for (i = 1; i <= n; i++) { split(alternatives[i], w, " "); print w[1] }
    }'
}

# The options the help of a command (or the general help) names in its entries' heads.
_pelorin_options() {
  local tool=$1; shift
  "$tool" help "$@" 2>/dev/null | awk '
    /^  +-/ {
      head = $0; sub(/^ +/, "", head); sub(/  .*/, "", head)
      n = split(head, w, /[ ,|\[\]]+/)
      for (i = 1; i <= n; i++) if (w[i] ~ /^(-[A-Za-z]|--[a-z][a-z0-9-]*)$/) print w[i]
    }
    /^usage: pelorin vdrive/ {
      n = split($0, w, /[ ,|\[\]]+/)
      for (i = 1; i <= n; i++) if (w[i] ~ /^--[a-z][a-z0-9-]*$/) print w[i]
    }' | sort -u
}

# The drive letters: PELORIN_DRIVES's when it is set, else those the tool lists.
_pelorin_letters() {
  if [ -n "${PELORIN_DRIVES:-}" ]; then
    local entry
    local IFS=,
    for entry in $PELORIN_DRIVES; do printf '%s\n' "${entry%%=*}"; done
  else
    "$1" drives --json 2>/dev/null | grep -o '"letter":"[A-Za-z]"' | cut -d'"' -f4
  fi
}

# The options whose help shows a value after them ("--log FILE", "-t, --tracks LIST").
_pelorin_valued_options() {
  "$1" help 2>/dev/null | awk '
    /^  +-/ {
      head = $0; sub(/^ +/, "", head); sub(/  .*/, "", head)
      n = split(head, w, /[ ,]+/)
      if (w[n] ~ /^[A-Z][A-Z:_]*$/) for (i = 1; i < n; i++) if (w[i] ~ /^-/) print w[i]
    }'
}

# What follows an option that takes a value: words, "file", "folder", "letter", "value" (any
# text), or nothing for an option without a value. Options the help shows with a value and that
# are not listed here take any text.
_pelorin_values() {
  case $1 in
    -d|--drive) echo letter ;;
    -f|--format) echo "words wav flac mp3" ;;
    --jitter-mode) echo "words none onerror always" ;;
    --image|--log|--report|--node) echo file ;;
    -o|--out) echo folder ;;
    *) [[ $1 == -* && " $_pelorin_valued " == *" $1 "* ]] && echo value ;;
  esac
}

_pelorin() {
  local tool=${COMP_WORDS[0]} cur=${COMP_WORDS[COMP_CWORD]} prev=
  [ "$COMP_CWORD" -gt 0 ] && prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  local _pelorin_valued
  _pelorin_valued=$(_pelorin_valued_options "$tool" | tr '\n' ' ')

  # The command is the first word that is neither an option nor an option's value.
  local i command='' sub=''
  for ((i = 1; i < COMP_CWORD; i++)); do
    local word=${COMP_WORDS[i]}
    if [[ $word == -* ]]; then
      [ -n "$(_pelorin_values "$word")" ] && [[ $word != *=* ]] && ((i++))
      continue
    fi
    if [ -z "$command" ]; then command=$word; elif [ -z "$sub" ]; then sub=$word; fi
  done
  # Everything after the program that `vdrive` starts is that program's.
  [ "$command" = vdrive ] && [ -n "$sub" ] && return

  local kind
  kind=$(_pelorin_values "$prev")
  case $kind in
    letter) mapfile -t COMPREPLY < <(compgen -W "$(_pelorin_letters "$tool")" -- "$cur"); return ;;
    words\ *) mapfile -t COMPREPLY < <(compgen -W "${kind#words }" -- "$cur"); return ;;
    file) mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return ;;
    folder) mapfile -t COMPREPLY < <(compgen -d -- "$cur"); return ;;
    value) return ;;
  esac

  if [[ $cur == -* ]]; then
    local options
    if [ "$command" = offset ]; then
      options=$(_pelorin_options "$tool" offset find)
    elif [ -n "$command" ]; then
      options=$(_pelorin_options "$tool" "$command")
    else
      options=$(_pelorin_options "$tool")
    fi
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  elif [ -z "$command" ] || [ "$command" = help ] && [ -z "$sub" ]; then
    mapfile -t COMPREPLY < <(compgen -W "$(_pelorin_commands "$tool")" -- "$cur")
  elif [ "$command" = offset ] && [ -z "$sub" ]; then
    mapfile -t COMPREPLY < <(compgen -W find -- "$cur")
  elif [ "$command" = vdrive ]; then
    mapfile -t COMPREPLY < <(compgen -c -- "$cur")
  elif [ "$command" = verify-log ]; then
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
}

complete -F _pelorin pelorin
