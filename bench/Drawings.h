#pragma once
// Drawings the benchmarks share, built through the figure's public operations.
// Every constructor takes its identifier from the active document.

#include "document/SlateDoc.h"
#include "plane/AngleMarks.h"
#include "plane/Lines.h"
#include "plane/PgFigure.h"
#include "plane/Points.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace bench {

// Children of one construction group: four free points, two segments between
// them, the midpoint of the first, where the two cross, the perpendicular from
// the third point to the first segment and its right-angle mark.
constexpr int kGroupSize = 10;

// One group inside a cell of about 40 x 40 units whose top-left corner is (x, y).
inline void AddGroup(CPgFigure* figure, int x, int y)
{
    auto add = [figure](auto* obj) {
        figure->AddChild(obj);
        return obj;
    };
    auto* a = add(new CPgFreePoint(true, x, y + 10));
    auto* b = add(new CPgFreePoint(true, x + 36, y + 30));
    auto* c = add(new CPgFreePoint(true, x + 8, y + 36));
    auto* d = add(new CPgFreePoint(true, x + 30, y));
    auto* ab = add(new CPgSegment(true, a, b));
    auto* cd = add(new CPgSegment(true, c, d));
    add(new CPgMidpoint(true, ab));
    add(new CPgIntersectionPoint(true, ab, cd));
    auto* perp = add(new CPgPerpendicular(true, c, ab, 0, 0));
    add(new CPgRightAngleMark(true, perp, ab));
}

// groups groups in rows of `columns` cells of cell x cell units from (x0, y0).
// A figure is filled in blocks that are merged into it: adding children one by
// one refits the figure's bounds each time, which would dominate the set-up.
inline CPgFigure* AddGroupedFigure(CSlateDoc& doc, int groups, int columns, int cell, int x0, int y0)
{
    constexpr int kBlock = 100;
    auto* figure = new CPgFigure(true);
    doc.AddObject(figure);
    for (int first = 0; first < groups; first += kBlock) {
        auto* block = new CPgFigure(true);
        doc.AddObject(block);
        for (int i = first; i < groups && i < first + kBlock; ++i)
            AddGroup(block, x0 + (i % columns) * cell, y0 + (i / columns) * cell);
        figure->MergeFigure(block);
    }
    figure->DeselectAllChildren();
    figure->RecomputeBounds();
    return figure;
}

// A root point (returned) at (cx, cy) with `spokes` spokes around it, each adding
// four dependents of the root: the segment from the root to a fixed point on a
// circle of the given radius, its midpoint, the perpendicular from that midpoint
// to a fixed chord between neighbouring fixed points, and its right-angle mark.
inline CPgFreePoint* AddFan(CPgFigure* figure, int spokes, int cx, int cy, int radius)
{
    auto* root = new CPgFreePoint(true, cx, cy);
    figure->AddChild(root);
    std::vector<CPgFreePoint*> rim;
    for (int k = 0; k < spokes; ++k) {
        const double a = 2 * std::numbers::pi * k / spokes;
        rim.push_back(new CPgFreePoint(true, cx + int(std::lround(radius * std::cos(a))),
                                       cy + int(std::lround(radius * std::sin(a)))));
        figure->AddChild(rim.back());
    }
    std::vector<CPgSegment*> chords;
    for (int k = 0; k < spokes; ++k) {
        chords.push_back(new CPgSegment(true, rim[std::size_t(k)], rim[std::size_t((k + 1) % spokes)]));
        figure->AddChild(chords.back());
    }
    for (int k = 0; k < spokes; ++k) {
        auto* spoke = new CPgSegment(true, root, rim[std::size_t(k)]);
        figure->AddChild(spoke);
        auto* mid = new CPgMidpoint(true, spoke);
        figure->AddChild(mid);
        auto* perp = new CPgPerpendicular(true, mid, chords[std::size_t(k)], 0, 0);
        figure->AddChild(perp);
        figure->AddChild(new CPgRightAngleMark(true, perp, chords[std::size_t(k)]));
    }
    figure->DeselectAllChildren();
    figure->RecomputeBounds();
    return root;
}

} // namespace bench
