// A long random session through the real commands and mouse machine, then undo of
// everything and redo of everything. Set FIGURA_JOURNAL_SEED (any number, or
// "random") and FIGURA_JOURNAL_STEPS to run other or longer sessions.
#include "analytic/XyCoordSystem.h"
#include "document/SlateDoc.h"
#include "interaction/Interaction.h"
#include "interaction/SlateCmd.h"
#include "plane/Lines.h"
#include "plane/PgFigure.h"
#include "plane/Points.h"
#include "platform/DialogHost.h"
#include "resources/CommandIds.h"

#include "TestCanon.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace {

class Session {
public:
    explicit Session(unsigned seed) : rng(seed) {}

    CSlateDoc doc;
    CActiveDocScope active{&doc};
    CScriptedDialogHost host;
    CDialogHostScope scope{host};
    CInteraction ui{doc};
    CSlateCmd cmd{&doc};
    std::mt19937 rng;

    int Rand(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    CPoint RandomPlace() { return CPoint(Rand(40, 1100), Rand(40, 900)); }

    void Click(CPoint p, int flags = 0)
    {
        ui.OnButtonDown(flags, p.x, p.y);
        ui.OnButtonUp(flags, p.x, p.y);
    }
    void Drag(CPoint from, CPoint to)
    {
        ui.OnButtonDown(0, from.x, from.y);
        for (int i = 1; i <= 3; ++i)
            ui.OnMouseMove(0, from.x + (to.x - from.x) * i / 3, from.y + (to.y - from.y) * i / 3);
        ui.OnButtonUp(0, to.x, to.y);
    }

    std::vector<CPgObject*> Children(int base) const
    {
        std::vector<CPgObject*> out;
        for (CSlateBase* obj : doc.GetObjects())
            if (obj->GetTypeCode() == TC_FIGURE)
                for (CPgObject* c : static_cast<CPgFigure*>(obj)->GetChildren())
                    if (base == 0 || c->GetBaseTypeCode() == base)
                        out.push_back(c);
        return out;
    }
    CPgObject* Pick(int base)
    {
        const auto all = Children(base);
        return all.empty() ? nullptr : all[std::size_t(Rand(0, int(all.size()) - 1))];
    }
    // Where a click picks the object: a point's centre, a line's middle.
    static CPoint Spot(CPgObject* o)
    {
        if (o->GetBaseTypeCode() == TC_POINT)
            return static_cast<CPgPoint*>(o)->GetPos();
        auto* l = dynamic_cast<CPgLine*>(o);
        if (!l) {
            const CRect r = o->GetBoundRect();
            return CPoint(r.left, r.top);
        }
        if (!l->GetEnd1() || !l->GetEnd2())
            return l->GetPosition();
        const CPoint a = l->GetEnd1()->GetPos(), b = l->GetEnd2()->GetPos();
        return CPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
    }
    void Select(std::initializer_list<CPgObject*> objs)
    {
        int flags = 0;
        for (CPgObject* o : objs) {
            Click(Spot(o), flags);
            flags = MK_SHIFT;
        }
    }
    void Command(int id)
    {
        if (cmd.IsEnabled(id))
            cmd.OnCommand(id);
    }

    std::vector<CXyCoordSystem*> Systems() const
    {
        std::vector<CXyCoordSystem*> out;
        for (CSlateBase* obj : doc.GetObjects())
            if (obj->GetTypeCode() == TC_COORD_SYSTEM)
                out.push_back(static_cast<CXyCoordSystem*>(obj));
        return out;
    }
    // A coordinate system, selected alone by a click on its top band; null when
    // there is none or the click picked something else.
    CXyCoordSystem* PickSystem()
    {
        const auto all = Systems();
        if (all.empty())
            return nullptr;
        CXyCoordSystem* s = all[std::size_t(Rand(0, int(all.size()) - 1))];
        const CRect r = s->GetBoundRect();
        Click(CPoint(r.left + r.Width() / 4, r.top));
        const auto& sel = doc.GetSelection();
        return sel.size() == 1 && sel.front() == s ? s : nullptr;
    }

    void SystemStep(int kind)
    {
        switch (kind) {
        case 0: { // a new coordinate system
            Command(ID_DRAW_COORD_SYSTEM);
            const CPoint a = RandomPlace();
            Drag(a, CPoint(a.x + Rand(150, 400), a.y + Rand(120, 300)));
            break;
        }
        case 1: { // a curve from one of the Curve-menu sheets
            if (!PickSystem())
                break;
            const int commands[] = {ID_CURVE_LINEAR, ID_CURVE_TRIGONOMETRIC, ID_CURVE_CONIC, ID_CURVE_EXP_LOG};
            const int pages[] = {3, 8, 3, 2};
            const int k = Rand(0, 3);
            host.QueueSheetAnswer({{}, IDOK, Rand(0, pages[k] - 1)});
            Command(commands[k]);
            break;
        }
        case 2: // moved by its frame
            if (CXyCoordSystem* s = PickSystem()) {
                const CRect r = s->GetBoundRect();
                const CPoint at(r.left + r.Width() / 4, r.top);
                Drag(at, CPoint(at.x + Rand(-80, 80), at.y + Rand(-80, 80)));
            }
            break;
        case 3: // resized by its bottom-right handle
            if (CXyCoordSystem* s = PickSystem()) {
                const CRect r = s->GetBoundRect();
                const CPoint at(r.right - 4, r.bottom - 4);
                Drag(at, CPoint(at.x + Rand(-60, 100), at.y + Rand(-60, 100)));
            }
            break;
        default: // turned and rescaled on its attribute sheet
            if (CXyCoordSystem* s = PickSystem()) {
                const CRect r = s->GetBoundRect();
                host.QueueSheetAnswer({{{1012, QString::number(Rand(0, 359))}, {1001, QString::number(Rand(3, 8))}},
                                       IDOK, 0});
                ui.OnRightButtonDown(0, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
                host.Clear();
            }
            break;
        }
    }

    int lastKind = -1;
    void Step()
    {
        if (Rand(0, 3) == 0) {
            lastKind = 10 + Rand(0, 4);
            SystemStep(lastKind - 10);
            if (cmd.IsArmed())
                ui.OnKeyDown(VK_ESCAPE, 1, 0);
            Click(CPoint(5000, 5000));
            return;
        }
        switch (lastKind = Rand(0, 9)) {
        case 0: // a new point
            Command(ID_DRAW_POINT);
            Click(RandomPlace());
            break;
        case 1: { // a new line
            Command(ID_DRAW_LINE);
            const CPoint a = RandomPlace();
            Drag(a, CPoint(a.x + Rand(-200, 200), a.y + Rand(-200, 200)));
            break;
        }
        case 2: // a segment between two points, maybe in two figures
            if (CPgObject* a = Pick(TC_POINT); a)
                if (CPgObject* b = Pick(TC_POINT); b && b != a) {
                    Select({a, b});
                    Command(ID_SEGMENT);
                }
            break;
        case 3: { // a construction on a line (and a point)
            CPgObject* line = Pick(TC_LINE);
            CPgObject* point = Pick(TC_POINT);
            if (!line)
                break;
            const int tools[] = {ID_MIDPOINT, ID_EXTENSION, ID_PERPENDICULAR, ID_PARALLEL};
            const int tool = tools[Rand(0, 3)];
            if ((tool == ID_PERPENDICULAR || tool == ID_PARALLEL) && point)
                Select({point, line});
            else
                Select({line});
            Command(tool);
            break;
        }
        case 4: // drag a point by itself: selects it, then moves what can move
            if (CPgObject* p = Pick(TC_POINT); p) {
                const CPoint at = Spot(p);
                Click(at);
                Drag(at, CPoint(at.x + Rand(-60, 60), at.y + Rand(-60, 60)));
            }
            break;
        case 5: // arrow keys, sometimes with Ctrl
            if (CPgObject* o = Pick(0); o) {
                Click(Spot(o));
                const int keys[] = {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN};
                ui.OnKeyDown(keys[Rand(0, 3)], 1, Rand(0, 1) ? MK_CONTROL : 0);
            }
            break;
        case 6: // delete something with everything built on it
            if (Rand(0, 2) == 0)
                if (CPgObject* o = Pick(0); o) {
                    Click(Spot(o));
                    ui.OnKeyDown(VK_DELETE, 1, 0);
                }
            break;
        case 7: // group two figures
            if (CPgObject* a = Pick(TC_POINT); a)
                if (CPgObject* b = Pick(TC_POINT); b && b->GetFigure() != a->GetFigure()) {
                    Select({a, b});
                    Command(ID_GROUP);
                }
            break;
        case 8: { // move a whole figure by its frame
            if (CPgObject* o = Pick(0); o) {
                Click(Spot(o));
                CPgFigure* f = o->GetFigure();
                const CRect r = f->GetBoundRect();
                const CPoint edge((r.left + r.right) / 2, r.top);
                if (f->HitTest(edge.x, edge.y) == HIT_EDGE)
                    Drag(edge, CPoint(edge.x + Rand(-50, 50), edge.y + Rand(-50, 50)));
            }
            break;
        }
        default: // a point on a line, placed by a click
            if (CPgObject* line = Pick(TC_LINE); line) {
                Select({line});
                Command(ID_POINT_ON_LINE);
                Click(Spot(line));
            }
            break;
        }
        // Leave nothing armed or waiting for the next step.
        if (cmd.IsArmed())
            ui.OnKeyDown(VK_ESCAPE, 1, 0);
        Click(CPoint(5000, 5000));
    }
};

unsigned SeedFromEnvironment()
{
    const char* s = std::getenv("FIGURA_JOURNAL_SEED");
    if (!s)
        return 20261215u;
    if (std::string(s) == "random")
        return std::random_device{}();
    return unsigned(std::strtoul(s, nullptr, 10));
}

int StepsFromEnvironment()
{
    const char* s = std::getenv("FIGURA_JOURNAL_STEPS");
    return s ? std::max(1, std::atoi(s)) : 300;
}

} // namespace

TEST(JournalProperty, UndoingEverythingAndRedoingEverythingRestoresBothEnds)
{
    const unsigned seed = SeedFromEnvironment();
    SCOPED_TRACE(testing::Message() << "FIGURA_JOURNAL_SEED=" << seed);
    Session s(seed);
    const std::string start = Canon(s.doc);
    const int steps = StepsFromEnvironment();
    for (int i = 0; i < steps; ++i)
        s.Step();
    const std::string end = Canon(s.doc);
    ASSERT_GT(s.Children(0).size(), 3u) << "the session built too little to mean anything";
    ASSERT_GT(s.Systems().size(), 1u) << "the session made too few coordinate systems";
    std::size_t curves = 0;
    bool turned = false;
    for (CXyCoordSystem* x : s.Systems()) {
        curves += x->GetCurves().size();
        turned = turned || x->m_nRotation != 0;
    }
    ASSERT_GT(curves, 3u) << "the session added too few curves";
    ASSERT_TRUE(turned) << "no coordinate system was turned";

    int undone = 0;
    while (s.doc.Undo())
        ++undone;
    EXPECT_GT(undone, steps / 4);
    EXPECT_EQ(Canon(s.doc), start);
    int redone = 0;
    while (s.doc.Redo())
        ++redone;
    EXPECT_EQ(redone, undone);
    EXPECT_EQ(Canon(s.doc), end);
}

// Stricter and local: every recorded step undone and redone at once gives back the
// drawing exactly, so a failure names the step that does not.
TEST(JournalProperty, EachStepUndoneAndRedoneAtOnceRestoresTheDrawing)
{
    const unsigned seed = SeedFromEnvironment();
    SCOPED_TRACE(testing::Message() << "FIGURA_JOURNAL_SEED=" << seed);
    Session s(seed);
    for (int i = 0; i < StepsFromEnvironment() / 2; ++i) {
        const int before = s.doc.m_journal.UndoIndex();
        s.Step();
        if (s.doc.m_journal.UndoIndex() == before)
            continue;
        const std::string a = Canon(s.doc);
        ASSERT_TRUE(s.doc.Undo());
        ASSERT_TRUE(s.doc.Redo());
        ASSERT_EQ(Canon(s.doc), a) << "step " << i << ", action kind " << s.lastKind;
    }
}
