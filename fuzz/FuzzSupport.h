#pragma once
// What the fuzz targets share: loading and saving drawings in memory, the program's
// own clipboard block of a drawing, a failed-check abort that libFuzzer records as a
// crash, and a watch on the heap that bounds what reading an input may allocate.

#include "analytic/XyCoordSystem.h"
#include "analytic/XyExprCurves.h"
#include "document/SlateDoc.h"
#include "plane/base/PgFigure.h"
#include "platform/Archive.h"
#include "platform/DialogHost.h"
#include "platform/MemFile.h"

#include "TestCanon.h"
#include "TestData.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#define FUZZ_CHECK(cond)                                                                    \
    do {                                                                                    \
        if (!(cond)) {                                                                      \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                   \
        }                                                                                   \
    } while (0)

namespace fuzz {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Save(CSlateDoc& doc)
{
    CMemFile f;
    CArchive ar(f, CArchive::store);
    doc.Serialize(ar);
    return f.Data();
}

// A document read from bytes, or null when they were refused.
inline std::unique_ptr<CSlateDoc> Load(const Bytes& bytes)
{
    auto doc = std::make_unique<CSlateDoc>();
    CMemFile f(bytes);
    CArchive ar(f, CArchive::load);
    return doc->Serialize(ar) ? std::move(doc) : nullptr;
}

// The block Copy puts on the clipboard, here for every container of the drawing.
inline QByteArray CopyAll(CSlateDoc& doc)
{
    CActiveDocScope active(&doc);
    CMemFile f;
    {
        CArchive ar(f, CArchive::store);
        ar.WriteInt32(std::int32_t(doc.GetObjects().size()));
    }
    for (CSlateBase* obj : doc.GetObjects()) {
        {
            CArchive ar(f, CArchive::store);
            ar.WriteInt32(obj->GetTypeCode());
        }
        obj->SaveTo(f);
    }
    return QByteArray(reinterpret_cast<const char*>(f.Data().data()), qsizetype(f.Data().size()));
}

inline Bytes Fixture(const char* name)
{
    Bytes b = LoadHexFixture(name);
    if (b.empty()) {
        std::fprintf(stderr, "fixture %s not found under %s\n", name, FIGURA_TEST_DATA);
        std::abort();
    }
    return b;
}

inline const std::vector<const char*>& FixtureNames()
{
    static const std::vector<const char*> names = {
        "empty.fir.hex",         "one_point.fir.hex",            "segment.fir.hex",      "intersection.fir.hex",
        "perpendicular.fir.hex", "perpendicular_stored.fir.hex", "foot_segment.fir.hex",
        "triangle.fir.hex",      "similar_triangle.fir.hex",
        "ellipse.fir.hex",       "hexagon.fir.hex",              "quadrangle.fir.hex",   "rectangle.fir.hex",
        "xy_default.fir.hex",    "xy_curves.fir.hex",            "xy_expr.fir.hex",
        "mark_default.fir.hex",  "mark_scripts.fir.hex",         "mark_turned.fir.hex",  "angle_mark.fir.hex",
        "free_circle.fir.hex",   "centred_circle.fir.hex",       "triangle_circumcircle.fir.hex",
        "triangle_circles_points.fir.hex", "touching_circle.fir.hex", "polygon_circle.fir.hex", "arc.fir.hex",
        "median.fir.hex",        "midline.fir.hex",              "altitude.fir.hex",
        "tangents.fir.hex",      "common_tangents.fir.hex",      "circle_lines.fir.hex",
    };
    return names;
}

// Writes the seeds of a target when FIGURA_FUZZ_WRITE_SEEDS names a folder, then
// ends the process (fuzz/make-corpus.sh).
inline void MaybeWriteSeeds(const std::vector<std::pair<std::string, QByteArray>>& seeds)
{
    const char* dir = std::getenv("FIGURA_FUZZ_WRITE_SEEDS");
    if (!dir)
        return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    for (const auto& [name, bytes] : seeds) {
        QFile f(QString::fromLocal8Bit(dir) + "/" + QString::fromStdString(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write seed %s\n", name.c_str());
            std::exit(1);
        }
    }
    std::exit(0);
}

// One drawing per closed-form curve class: a coordinate system holding that curve
// with the values its page starts with.
inline std::vector<std::pair<std::string, Bytes>> CurveSeeds()
{
    std::vector<std::pair<std::string, Bytes>> seeds;
    for (int type : {TC_XY_LINE, TC_TRIG_CURVE, TC_PARABOLA, TC_HYPERBOLA, TC_XY_ELLIPSE, TC_EXP_LOG_CURVE,
                     TC_FUNCTION_CURVE, TC_POLAR_CURVE, TC_PARAMETRIC_CURVE}) {
        CSlateDoc doc;
        CActiveDocScope active(&doc);
        auto* system = new CXyCoordSystem(true);
        system->SetBoundRect(40, 40, 640, 440);
        doc.AddObject(system);
        CXyCurve* curve = CXyCoordSystem::MakeCurve(type);
        curve->SetId(doc.TakeNextId());
        // The expression curves start empty: a text of their variable.
        if (auto* f = dynamic_cast<CXyFunctionCurve*>(curve)) {
            f->m_strExpr = "sin(x)/x";
            f->Compile();
        }
        if (auto* r = dynamic_cast<CXyPolarCurve*>(curve)) {
            r->m_strExpr = "cos(3*t)";
            r->Compile();
        }
        if (auto* p = dynamic_cast<CXyParametricCurve*>(curve)) {
            p->m_strExprX = "4*sin(3*t)";
            p->m_strExprY = "3*sin(2*t)";
            p->Compile();
        }
        system->AddCurve(curve);
        curve->Recalc();
        seeds.emplace_back("xy_" + std::to_string(type), Save(doc));
    }
    return seeds;
}

inline QByteArray ToQBytes(const Bytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())); }

// The most the heap grew while watched: every allocation counts from the moment
// Start is called, every release of a block takes its size off again.
class HeapWatch {
public:
    static void Install()
    {
        static const bool once = [] {
            __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree);
            return true;
        }();
        (void)once;
    }
    static void Start()
    {
        s_live = 0;
        s_peak = 0;
        s_on = true;
    }
    static long long Stop()
    {
        s_on = false;
        return s_peak;
    }

private:
    static void OnMalloc(const volatile void*, std::size_t n)
    {
        if (!s_on)
            return;
        const long long live = s_live += (long long)n;
        if (live > s_peak)
            s_peak = live;
    }
    static void OnFree(const volatile void* p)
    {
        if (s_on && p && __sanitizer_get_ownership(const_cast<const void*>(p)))
            s_live -= (long long)__sanitizer_get_allocated_size(const_cast<const void*>(p));
    }
    static inline std::atomic<bool> s_on{false};
    static inline std::atomic<long long> s_live{0};
    static inline std::atomic<long long> s_peak{0};
};

// What reading n bytes may make the heap grow by: the objects a record becomes are
// a small multiple of it, plus a fixed allowance for the containers' first buckets.
inline long long HeapAllowance(std::size_t n) { return 64LL * (long long)n + 64 * 1024; }

// A curve of expressions is sampled while it is recomputed (a paste does that), and
// its walk may keep up to XY_WALK_STEP_LIMIT points for the moment, whatever the size
// of its record: bytes that hold one of its type codes may grow the heap by that much
// more (points, runs, and the room a vector takes as it grows).
inline long long CurveSamplingAllowance(const std::uint8_t* data, std::size_t size)
{
    for (std::size_t i = 0; i + 4 <= size; ++i) {
        std::int32_t code;
        std::memcpy(&code, data + i, 4);
        if (code == TC_FUNCTION_CURVE || code == TC_POLAR_CURVE || code == TC_PARAMETRIC_CURVE)
            return 2LL * XY_WALK_STEP_LIMIT * (long long)(sizeof(CPoint) + sizeof(std::pair<int, int>));
    }
    return 0;
}

// What Redo must give back after an Undo: every object with its type, owner and
// parents. Geometry is left out: a record may store a position its parents would
// not give (or a level that lets a constructed object be dragged), and the journal
// recomputes it from the parents instead.
inline std::string Structure(const CSlateDoc& doc) { return Canon(doc, false); }

// How many identifiers a copy of the whole drawing takes.
inline long long IdentifierCount(const CSlateDoc& doc)
{
    long long n = 0;
    const std::function<void(const CPgObject*)> add = [&](const CPgObject* o) {
        ++n;
        o->ForEachPart([&](CPgObject* part) { add(part); });
    };
    for (const CSlateBase* obj : doc.GetObjects()) {
        ++n;
        if (obj->GetTypeCode() == TC_FIGURE)
            for (const CPgObject* child : static_cast<const CPgFigure*>(obj)->GetChildren())
                add(child);
        if (obj->GetTypeCode() == TC_COORD_SYSTEM)
            n += static_cast<const CXyCoordSystem*>(obj)->GetChildCount();
    }
    return n;
}

// Fails, naming the first differing offset, unless the two are equal.
inline void CheckSameBytes(const Bytes& expected, const Bytes& actual, const char* what)
{
    if (expected == actual)
        return;
    std::size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i])
        ++i;
    std::fprintf(stderr, "%s: %zu bytes expected, %zu written, first difference at offset %zu\n", what,
                 expected.size(), actual.size(), i);
    std::abort();
}

// A paste that was accepted: exactly the new containers are selected, the drawing
// still saves to a file that loads, one Undo gives back the drawing as it was and
// Redo the pasted one.
inline void CheckAcceptedPaste(CSlateDoc& doc, const Bytes& before, std::size_t objectsBefore, int undoIndexBefore)
{
    FUZZ_CHECK(doc.GetObjects().size() > objectsBefore);
    FUZZ_CHECK(doc.GetSelection().size() == doc.GetObjects().size() - objectsBefore);
    FUZZ_CHECK(doc.m_journal.UndoIndex() == undoIndexBefore + 1);
    FUZZ_CHECK(!doc.m_journal.CanRedo());
    const Bytes after = Save(doc);
    FUZZ_CHECK(Load(after) != nullptr);
    const std::string canonAfter = Structure(doc);
    FUZZ_CHECK(doc.Undo());
    CheckSameBytes(before, Save(doc), "undone paste");
    FUZZ_CHECK(doc.Redo());
    const std::string canonRedone = Structure(doc);
    if (canonRedone != canonAfter)
        std::fprintf(stderr, "pasted:\n%s\nredone:\n%s\n", canonAfter.c_str(), canonRedone.c_str());
    FUZZ_CHECK(canonRedone == canonAfter);
}

// Deleting a child of an accepted drawing takes everything built on it along: what
// is left reaches only live objects (the address sanitizer reports any other) and
// still saves to a file that opens. Each deletion starts from the file again.
inline void CheckDeletingChildren(const Bytes& file)
{
    constexpr int kMaxDeletions = 24;
    auto probe = Load(file);
    FUZZ_CHECK(probe != nullptr);
    std::vector<std::pair<std::size_t, std::size_t>> victims; // container, child
    for (std::size_t i = 0; i < probe->GetObjects().size(); ++i)
        if (probe->GetObjects()[i]->GetTypeCode() == TC_FIGURE) {
            const auto* figure = static_cast<const CPgFigure*>(probe->GetObjects()[i]);
            for (std::size_t j = 0; j < figure->GetChildren().size() && int(victims.size()) < kMaxDeletions; ++j)
                victims.emplace_back(i, j);
        }
    for (const auto& [i, j] : victims) {
        auto doc = Load(file);
        FUZZ_CHECK(doc != nullptr);
        CActiveDocScope active(doc.get());
        CPgObject* victim = static_cast<CPgFigure*>(doc->GetObjects()[i])->GetChildren()[j];
        FUZZ_CHECK(doc->DeletePlaneObject(victim));
        for (CSlateBase* obj : doc->GetObjects())
            if (obj->GetTypeCode() == TC_FIGURE)
                for (CPgObject* child : static_cast<CPgFigure*>(obj)->GetChildren())
                    child->Recompute();
        (void)Structure(*doc);
        FUZZ_CHECK(Load(Save(*doc)) != nullptr);
    }
}

// Messages go to a scripted host that forgets them with the input.
struct QuietHost {
    CScriptedDialogHost host;
    CDialogHostScope scope{host};
};

} // namespace fuzz
