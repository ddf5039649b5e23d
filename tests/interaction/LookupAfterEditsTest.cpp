// Deleting, undoing and redoing many top-level objects at once goes through one pass
// over the drawing and a map of its top-level objects: after every step of these
// sessions each object the drawing holds is found by its identifier, nothing that
// left is, the selection holds each selected object once, and the undo gives back
// the drawing as it was, byte for byte.
#include "analytic/XyCoordSystem.h"
#include "document/SlateDoc.h"
#include "interaction/Interaction.h"
#include "interaction/SlateCmd.h"
#include "plane/base/PgFigure.h"
#include "plane/lines/Lines.h"
#include "plane/points/Points.h"
#include "platform/DialogHost.h"
#include "resources/CommandIds.h"

#include "TestDrawing.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

class LookupAfterEditsTest : public testing::Test {
protected:
    CSlateDoc doc;
    CActiveDocScope active{&doc};
    CScriptedDialogHost host;
    CDialogHostScope scope{host};
    CSlateCmd cmd{&doc};
    std::set<int> seen; // every identifier the drawing ever held

    // Twelve figures (two points and their segment each) with a coordinate system
    // holding a parabola between the sixth and the seventh: more than a record
    // needs for the map.
    void Build()
    {
        for (int i = 0; i < 12; ++i) {
            auto* f = new CPgFigure(true);
            auto* p = new CPgFreePoint(true, 40 + 60 * i, 40);
            auto* q = new CPgFreePoint(true, 60 + 60 * i, 120);
            f->AppendRestored(p, [] {});
            f->AppendRestored(q, [] {});
            f->AppendRestored(new CPgSegment(true, p, q), [] {});
            f->RecomputeBounds();
            doc.AddObject(f);
            if (i == 5) {
                auto* system = new CXyCoordSystem(true);
                system->SetBoundRect(100, 300, 400, 500);
                CXyCurve* curve = CXyCoordSystem::MakeCurve(TC_PARABOLA);
                curve->SetId(doc.TakeNextId());
                system->AddCurve(curve);
                system->RecalcCurves();
                doc.AddObject(system);
            }
        }
    }
    CSlateBase* At(std::size_t i) const { return doc.GetObjects().at(i); }
    // The objects at these places selected whole; `child` picks each figure's first
    // child too, so only that child and what rests on it goes.
    void Select(const std::vector<std::size_t>& places, bool child = false)
    {
        std::vector<CSlateBase*> objs;
        for (std::size_t i : places)
            objs.push_back(At(i));
        doc.DeselectAll();
        for (CSlateBase* obj : objs) {
            doc.AddToSelection(obj);
            if (child && obj->GetTypeCode() == TC_FIGURE) {
                auto* f = static_cast<CPgFigure*>(obj);
                f->SelectChild(f->GetChildren().front());
            }
        }
        doc.UpdateToolInputs();
        doc.SetState(InteractionState::Selected);
    }

    void ExpectLookupExact(const std::string& step)
    {
        SCOPED_TRACE(step);
        std::set<int> held;
        const auto holds = [&](CSlateBase* obj) {
            held.insert(obj->GetId());
            seen.insert(obj->GetId());
            EXPECT_EQ(doc.FindById(obj->GetId()), obj) << obj->GetId();
        };
        for (CSlateBase* obj : doc.GetObjects()) {
            holds(obj);
            if (obj->GetTypeCode() == TC_FIGURE) {
                for (CPgObject* c : static_cast<CPgFigure*>(obj)->GetChildren())
                    holds(c);
            } else if (obj->GetTypeCode() == TC_COORD_SYSTEM) {
                for (CXyCurve* c : static_cast<CXyCoordSystem*>(obj)->GetCurves())
                    holds(c);
            }
        }
        for (int id : seen) {
            if (!held.count(id)) {
                EXPECT_EQ(doc.FindById(id), nullptr) << id;
            }
        }
        std::set<const CSlateBase*> selected;
        for (CSlateBase* obj : doc.GetSelection()) {
            EXPECT_TRUE(selected.insert(obj).second) << "selected twice: " << obj->GetId();
            EXPECT_TRUE(obj->IsSelected());
            EXPECT_EQ(doc.FindById(obj->GetId()), obj);
        }
    }
    // Deletes the selection, undoes, redoes and undoes again, checking each step.
    void DeleteUndoRedo(const std::string& name)
    {
        const std::vector<std::uint8_t> before = Save(doc);
        ExpectLookupExact(name + ": before");
        ASSERT_TRUE(CInteraction::DeleteSelection(doc));
        const std::vector<std::uint8_t> deleted = Save(doc);
        ExpectLookupExact(name + ": deleted");
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(Save(doc), before);
        ExpectLookupExact(name + ": undone");
        ASSERT_TRUE(doc.Redo());
        EXPECT_EQ(Save(doc), deleted);
        ExpectLookupExact(name + ": redone");
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(Save(doc), before);
        ExpectLookupExact(name + ": undone again");
    }
};

} // namespace

TEST_F(LookupAfterEditsTest, EveryObjectHeldIsFoundAndNoneRemovedAfterEachStep)
{
    Build();
    ASSERT_EQ(doc.GetObjects().size(), 13u);
    struct Session {
        const char* name;
        std::vector<std::size_t> places; // into the drawing, in selection order
        bool child;
    };
    const std::vector<Session> sessions{
        {"nine figures among others, out of order", {11, 0, 3, 2, 8, 7, 1, 10, 4}, false},
        {"all, the system among them", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, false},
        {"a child of each of ten figures: the figures stay", {0, 1, 2, 3, 4, 7, 8, 9, 10, 11}, true},
        {"two figures and the system: the map is not built", {12, 6, 0}, false},
        {"a child of each of two figures and the system: no map either", {3, 6, 9}, true},
    };
    for (const Session& s : sessions)
        ASSERT_NO_FATAL_FAILURE({
            Select(s.places, s.child);
            DeleteUndoRedo(s.name);
        });

    // Copy and paste eight figures, group eight, then empty a figure by deleting its
    // children: each step undone and redone.
    Select({0, 1, 2, 3, 4, 7, 8, 9});
    const QByteArray block = doc.CopyData();
    ASSERT_TRUE(doc.PasteData(block));
    ExpectLookupExact("pasted");
    ASSERT_EQ(doc.GetObjects().size(), 21u);
    ASSERT_TRUE(doc.Undo());
    ExpectLookupExact("paste undone");
    ASSERT_TRUE(doc.Redo());
    ExpectLookupExact("paste redone");
    Select({13, 14, 15, 16, 17, 18, 19, 20});
    ASSERT_TRUE(cmd.IsEnabled(ID_GROUP));
    ASSERT_TRUE(cmd.OnCommand(ID_GROUP));
    ExpectLookupExact("grouped");
    ASSERT_EQ(doc.GetObjects().size(), 14u);
    ASSERT_TRUE(doc.Undo());
    ExpectLookupExact("group undone");
    ASSERT_TRUE(doc.Redo());
    ExpectLookupExact("group redone");
    // A two-point figure emptied by deleting its first point (the segment rests on
    // it, the other point is selected too), with the group's first point, eight
    // figures whole and the system.
    Select({12, 13, 0, 1, 2, 3, 4, 6, 7, 5});
    auto* emptied = static_cast<CPgFigure*>(At(12));
    emptied->SelectChild(emptied->GetChildren().at(0));
    emptied->SelectChild(emptied->GetChildren().at(1));
    auto* group = static_cast<CPgFigure*>(At(13));
    group->SelectChild(group->GetChildren().front());
    doc.UpdateToolInputs();
    DeleteUndoRedo("a figure emptied with others");
}
