#!/usr/bin/env bash
# Reads the hardening off an optimised build's program with hardening-check: position-
# independent, stack protected, Fortify Source's checked functions, read-only relocations and
# immediate binding, each of which must say yes. Stack clash and control-flow protection are
# shown, not required: doc/packaging.md says why hardening-check cannot see them. Skips
# (status 77) where hardening-check is missing.
#   tests/project/hardening.sh PROGRAM
set -euo pipefail
program=${1:?usage: $0 PROGRAM}
command -v hardening-check >/dev/null ||
    { echo "skipped: hardening-check is not installed (Debian: devscripts)"; exit 77; }
report=$(hardening-check "$program" || true)
echo "$report"
for line in "Position Independent Executable: yes" "Stack protected: yes" \
    "Fortify Source functions: yes" "Read-only relocations: yes" "Immediate binding: yes"; do
    grep -qF "$line" <<<"$report" || { echo "hardening-check does not say: $line"; exit 1; }
done
echo "$program is hardened"
