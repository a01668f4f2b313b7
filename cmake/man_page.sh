#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes pelorin(1) from its template and the tool's own help, so that the page lists every
# command and option the tool does, in the tool's words:
#   man_page.sh TOOL TEMPLATE OUTPUT VERSION
# Each section of `pelorin help` ("Commands:", "Options of rip:" ...) becomes a section of the
# page: the commands replace @COMMANDS@, the option sections @OPTIONS@.
set -euo pipefail
tool=$1 template=$2 output=$3 version=$4

# The general help, then, for each command whose own help has options the general one lacks
# (`vdrive`), those options as a section of their own.
help_text() {
  local general command
  general=$("$tool" help)
  printf '%s\n' "$general"
  for command in $(printf '%s\n' "$general" | awk '/^Commands:/ { inside = 1; next } /^[^ ]/ { inside = 0 }
                                                inside && /^  [^ ]/ { print $1 }' | sort -u); do
    "$tool" help "$command" | awk -v command="$command" -v general="$general" '
      BEGIN { n = split(general, lines, "\n"); for (i = 1; i <= n; i++) if (lines[i] ~ /^  +-/) { h = lines[i]; sub(/^ +/, "", h); sub(/  .*/, "", h); known[h] = 1 } }
      /^  +-/ { head = $0; sub(/^ +/, "", head); sub(/  .*/, "", head); keep = !(head in known)
                if (keep && !said) { print "Options of " command ":"; said = 1 } }
      /^  +-/ || /^     +[^ ]/ { if (keep) print; next }
      { keep = 0 }'
  done
}

help_text | awk -v template="$template" -v version="$version" '
  function roff(text) {
    gsub(/\\/, "\\e", text)
    if (text ~ /^[.\047]/) text = "\\&" text
    return text
  }
  # A head such as "-d, --drive LETTER" or "play TRACK": placeholders in italics, the rest bold.
  function head(text,    out, n, w, i, word) {
    text = roff(text)
    gsub(/-/, "\\-", text)
    n = split(text, w, " ")
    for (i = 1; i <= n; i++) {
      word = w[i]
      if (word ~ /^\[?[A-Z][A-Z.:_]*(\.\.\.)?\]?$/) word = "\\fI" word "\\fP"
      else if (word != "|") word = "\\fB" word "\\fP"
      out = out (i > 1 ? " " : "") word
    }
    return out
  }
  function flush() { if (entry != "") { body[current] = body[current] entry; entry = "" } }
  /^usage:/ { next }
  /^[^ ].*:$/ {
    flush()
    title = substr($0, 1, length($0) - 1)
    current = (title == "Commands") ? "commands" : "options"
    if (current == "options") body[current] = body[current] ".SS " roff(title) "\n"
    next
  }
  /^  [^ ]/ {
    flush()
    line = substr($0, 3)
    rest = ""
    if (match(line, /  +/)) { rest = substr(line, RSTART + RLENGTH); line = substr(line, 1, RSTART - 1) }
    entry = ".TP\n" head(line) "\n"
    if (rest != "") entry = entry roff(rest) "\n"
    next
  }
  /^   +[^ ]/ { line = $0; sub(/^ +/, "", line); entry = entry roff(line) "\n"; next }
  END {
    flush()
    while ((getline line < template) > 0) {
      if (line == "@COMMANDS@") printf ".SH COMMANDS\n%s", body["commands"]
      else if (line == "@OPTIONS@") printf ".SH OPTIONS\n%s", body["options"]
      else { gsub(/@VERSION@/, version, line); print line }
    }
  }' >"$output.new"
mv "$output.new" "$output"
