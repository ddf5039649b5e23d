#pragma once
// Drawings the benchmarks share, built through the figure's public operations.
// Every constructor takes its identifier from the active document.

#include "document/SlateDoc.h"
#include "plane/marks/AngleMarks.h"
#include "plane/lines/Lines.h"
#include "plane/base/PgFigure.h"
#include "plane/points/Points.h"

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

// A star: a free hub (returned) at (cx, cy) and `points` free points around it,
// spread evenly over the ring between `inner` and `outer` units from the hub (a
// sunflower pattern), each joined to the hub by a segment with its midpoint, so
// 2 x points objects follow the hub. Built in blocks like AddGroupedFigure.
struct Star {
    CPgFigure* figure = nullptr;
    CPgFreePoint* hub = nullptr;
    std::vector<CPgFreePoint*> rim;
    std::vector<CPgMidpoint*> mids;
};

inline Star AddStar(CSlateDoc& doc, int points, int cx, int cy, int inner, int outer)
{
    Star star;
    star.figure = new CPgFigure(true);
    doc.AddObject(star.figure);
    star.hub = new CPgFreePoint(true, cx, cy);
    star.figure->AddChild(star.hub);
    const double golden = std::numbers::pi * (3 - std::sqrt(5.0));
    for (int k = 0; k < points; ++k) {
        const double r = std::sqrt(inner * double(inner) + (outer * double(outer) - inner * double(inner)) * (k + 0.5) / points);
        star.rim.push_back(new CPgFreePoint(true, cx + int(std::lround(r * std::cos(golden * k))),
                                            cy + int(std::lround(r * std::sin(golden * k)))));
    }
    // Children join the figure in blocks; one by one would refit its bounds each time.
    constexpr int kBlock = 500;
    for (int first = 0; first < points; first += kBlock) {
        auto* block = new CPgFigure(true);
        doc.AddObject(block);
        for (int k = first; k < points && k < first + kBlock; ++k)
            block->AddChild(star.rim[std::size_t(k)]);
        star.figure->MergeFigure(block);
    }
    for (int first = 0; first < points; first += kBlock) {
        auto* block = new CPgFigure(true);
        doc.AddObject(block);
        for (int k = first; k < points && k < first + kBlock; ++k) {
            auto* spoke = new CPgSegment(true, star.hub, star.rim[std::size_t(k)]);
            block->AddChild(spoke);
            star.mids.push_back(new CPgMidpoint(true, spoke));
            block->AddChild(star.mids.back());
        }
        star.figure->MergeFigure(block);
    }
    star.figure->DeselectAllChildren();
    star.figure->RecomputeBounds();
    return star;
}

// Whether every midpoint of the star sits halfway between the hub and its rim point.
inline bool StarFollowsHub(const Star& star)
{
    const CPoint h = star.hub->GetPos();
    for (std::size_t k = 0; k < star.rim.size(); ++k) {
        const CPoint r = star.rim[k]->GetPos();
        const CPoint m = star.mids[k]->GetPos();
        if (std::abs(2 * m.x - (h.x + r.x)) > 1 || std::abs(2 * m.y - (h.y + r.y)) > 1)
            return false;
    }
    return true;
}

} // namespace bench
