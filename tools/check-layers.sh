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
#
# Inside plane the families keep an order of their own, by the same rule:
#
#   base  points  lines  marks  polygons  circles  figure
#
# base is the plane object, the interface of its figure and the registry's tables; marks
# come before the polygons because a right triangle is made with its right-angle mark,
# and circles after them because a circle can be drawn through a triangle's corners.
# figure holds the figure's workings, the factory and the tool tables that join
# families (a perpendicular comes with its mark), so it may include every family.
set -euo pipefail
cd "$(dirname "$0")/.."

# The expression library stays plain C++.
if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' src/expr; then
    echo "src/expr includes Qt"
    exit 1
fi

order=(expr platform resources core attributes analytic plane document interaction view shell)
families=(base points lines marks polygons circles figure)

grep -rHE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' src --include='*.h' --include='*.cpp' |
awk -v order="${order[*]}" -v families="${families[*]}" '
BEGIN {
    n = split(order, names, " ")
    for (i = 1; i <= n; ++i) rank[names[i]] = i
    nf = split(families, fnames, " ")
    for (i = 1; i <= nf; ++i) frank[fnames[i]] = i
}
{
    split($0, where, ":")
    np = split(where[1], path, "/")     # src/<folder>/<file>
    from = path[2]
    match($0, /"[^"]+"/)
    target = substr($0, RSTART + 1, RLENGTH - 2)
    if (index(target, "/") == 0) {
        printf "%s: include without its folder: %s\n", where[1], target
        bad++
        next
    }
    nt = split(target, parts, "/")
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
    if (from == "plane" || to == "plane") {
        # src/plane/<family>/<file> and plane/<family>/<file>
        fromFamily = from == "plane" ? path[3] : ""
        toFamily = to == "plane" ? parts[2] : ""
        if ((from == "plane" && (!(fromFamily in frank) || np != 4)) ||
            (to == "plane" && (!(toFamily in frank) || nt != 3))) {
            printf "%s: plane file outside the families: %s\n", where[1], target
            bad++
            next
        }
        if (from == "plane" && to == "plane") {
            if (fromFamily != toFamily) fedges[fromFamily " -> " toFamily]++
            if (frank[toFamily] > frank[fromFamily]) {
                printf "%s: plane/%s includes %s, which comes after it\n", where[1], fromFamily, target
                bad++
            }
        }
    }
}
END {
    for (i = 1; i <= n; ++i)
        for (j = 1; j <= n; ++j) {
            e = names[i] " -> " names[j]
            if (e in edges) printf "  %-28s %d\n", e, edges[e]
        }
    print "plane families:"
    for (i = 1; i <= nf; ++i)
        for (j = 1; j <= nf; ++j) {
            e = fnames[i] " -> " fnames[j]
            if (e in fedges) printf "  %-28s %d\n", e, fedges[e]
        }
    if (bad) { printf "%d include(s) against the folder order\n", bad; exit 1 }
    print "no folder or plane family includes one after it: they form no cycle"
}'
