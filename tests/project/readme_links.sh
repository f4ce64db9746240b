#!/usr/bin/env bash
# Fails unless every link of an installed README.md to another file names one beside it:
#   tests/project/readme_links.sh README
set -euo pipefail
readme=${1:?usage: $0 README}
broken=0
for target in $(grep -o '](\([^)#]*\)' "$readme" | sed 's/^](//'); do
    [[ $target == *://* ]] && continue
    if [[ ! -e $(dirname "$readme")/$target ]]; then
        echo "$readme links to a missing $target"
        broken=1
    fi
done
((broken == 0)) && echo "every link of $readme resolves"
exit $broken
