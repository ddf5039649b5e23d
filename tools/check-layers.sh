#!/usr/bin/env bash
# Checks that the folders of src/ include each other only downwards, in this order:
#
#   expr  platform  resources  core  attributes  analytic  plane  document  interaction  view  shell
#
# A folder may include itself and the folders before it, never one after it, so the
# folders can form no cycle: plane never reaches the document, the document never
# the mouse machine, and only view and shell reach widgets. expr, the expression
# library, includes nothing of the others and no Qt header at all. Prints the folder graph
# (includes per pair) and every include that breaks the order; fails on any.
set -euo pipefail
cd "$(dirname "$0")/.."

# The expression library stays plain C++.
if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' src/expr; then
    echo "src/expr includes Qt"
    exit 1
fi

order=(expr platform resources core attributes analytic plane document interaction view shell)

grep -rHE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' src --include='*.h' --include='*.cpp' |
awk -v order="${order[*]}" '
BEGIN {
    n = split(order, names, " ")
    for (i = 1; i <= n; ++i) rank[names[i]] = i
}
{
    split($0, where, ":")
    split(where[1], path, "/")          # src/<folder>/<file>
    from = path[2]
    match($0, /"[^"]+"/)
    target = substr($0, RSTART + 1, RLENGTH - 2)
    if (index(target, "/") == 0) {
        printf "%s: include without its folder: %s\n", where[1], target
        bad++
        next
    }
    split(target, parts, "/")
    to = parts[1]
    if (!(from in rank) || !(to in rank)) {
        printf "%s: folder not in the order: %s -> %s\n", where[1], from, to
        bad++
        next
    }
    if (from != to) edges[from " -> " to]++
    if (rank[to] > rank[from]) {
        printf "%s: %s includes %s, which comes after it\n", where[1], from, target
        bad++
    }
}
END {
    for (i = 1; i <= n; ++i)
        for (j = 1; j <= n; ++j) {
            e = names[i] " -> " names[j]
            if (e in edges) printf "  %-28s %d\n", e, edges[e]
        }
    if (bad) { printf "%d include(s) against the folder order\n", bad; exit 1 }
    print "no folder includes one after it: the folders form no cycle"
}'
