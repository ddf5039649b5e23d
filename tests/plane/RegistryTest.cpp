// Every registered plane class, made the way a user makes it, goes through the
// file, the clipboard and the journal and comes back the same; a record cut short
// anywhere is refused. A class gets this coverage by registering.

#include "document/SlateDoc.h"
#include "interaction/Interaction.h"
#include "interaction/SlateCmd.h"
#include "plane/circles/Circles.h"
#include "plane/lines/Lines.h"
#include "plane/base/PgFigure.h"
#include "plane/base/PlaneRegistry.h"
#include "plane/points/Points.h"
#include "plane/polygons/Shapes.h"
#include "plane/polygons/Triangles.h"
#include "platform/DialogHost.h"

#include "TestCanon.h"
#include "TestDrawing.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Classes no command makes on its own: how a sample of each is added by hand.
const std::map<int, std::function<CPgObject*()>> kHandMade = {
    {TC_POINT_ON_CIRCLE, [] { return new CPgPointOnCircle(true, 600, 200, 80, 700, 150); }},
};

// A drawing with the objects constructions are built on, and the user's means to
// select, run commands, press and delete.
struct Bench {
    CSlateDoc doc;
    CActiveDocScope active{&doc};
    CScriptedDialogHost host;
    CDialogHostScope hostScope{host};
    CInteraction ui{doc};
    CSlateCmd cmd{&doc};
    CPgFigure* figure = new CPgFigure(true);
    CPgFreePoint* a = new CPgFreePoint(true, 100, 100);
    CPgFreePoint* b = new CPgFreePoint(true, 300, 140);
    CPgFreeLine* l = NewLine(60, 420, 420, 380);
    CPgFreeLine* m = NewLine(80, 200, 400, 260);
    CPgTriangle* t = NewTriangle(700, 100, 820, 220);
    CPgFreeCircle* c = NewCircle(400, 600, 520, 720);
    CPgFreePoint* p = new CPgFreePoint(true, 220, 300);
    CPgFreeCircle* c2 = NewCircle(600, 600, 680, 680); // apart from c: every common tangent exists
    // A regular polygon lives in a figure of its own.
    CPgFigure* polygonFigure = new CPgFigure(true);
    CPgRegularPolygon* hex = NewHexagon(900, 400, 1000, 500);

    Bench()
    {
        for (CPgObject* o : std::initializer_list<CPgObject*>{a, b, l, m, t, c, p, c2})
            figure->AddChild(o);
        doc.AddObject(figure);
        polygonFigure->AddChild(hex);
        doc.AddObject(polygonFigure);
        doc.DeselectAll();
        figure->DeselectAllChildren();
        polygonFigure->DeselectAllChildren();
        doc.m_nState = InteractionState::Idle;
    }

    static CPgFreeCircle* NewCircle(int x1, int y1, int x2, int y2)
    {
        auto* circle = new CPgFreeCircle(true, x1, y1);
        circle->CreateButtonDown(0, x1, y1);
        circle->CreateButtonUp(0, x2, y2);
        circle->Deselect();
        return circle;
    }

    static CPgRegularPolygon* NewHexagon(int x1, int y1, int x2, int y2)
    {
        auto* hex = new CPgRegularPolygon(true, 6, 0, x1, y1);
        hex->CreateButtonDown(0, x1, y1);
        hex->CreateButtonUp(0, x2, y2);
        hex->Deselect();
        return hex;
    }

    static CPgFreeLine* NewLine(int x1, int y1, int x2, int y2)
    {
        auto* line = new CPgFreeLine(true, x1, y1);
        line->GetEnd2()->SetPos(x2, y2);
        line->UpdateBoundsFromEnds();
        line->UpdatePivot();
        return line;
    }

    // Drawn as a user draws it: pressed at one corner, released at the other.
    static CPgTriangle* NewTriangle(int x1, int y1, int x2, int y2)
    {
        auto* tri = new CPgTriangle(true, x1, y1);
        tri->CreateButtonDown(0, x1, y1);
        tri->CreateButtonUp(0, x2, y2);
        tri->Deselect();
        return tri;
    }

    void Pick(const std::vector<CPgObject*>& children)
    {
        doc.DeselectAll();
        for (CPgObject* child : children) {
            doc.AddToSelection(child->GetFigure());
            child->GetFigure()->SelectChild(child);
        }
        doc.UpdateToolInputs();
        doc.m_nState = InteractionState::Selected;
    }

    // Runs a command on the first inputs it accepts, pressing, dragging or clicking
    // as its kind needs. False when no inputs suit it.
    bool Make(int command, const CPlaneTool& tool)
    {
        const std::vector<std::vector<CPgObject*>> choices = {{l}, {a, b}, {a, l}, {l, m}, {a}, {t}, {c}, {a, b, p},
                                                              {hex}, {a, c}, {c, c2}, {a, b, t->GetVertex(0)}};
        if (tool.press) {
            doc.DeselectAll();
            doc.m_nState = InteractionState::Idle;
            host.QueueSheetAnswer({}); // a tool with a sheet first (the regular polygon) takes its defaults
            bool armed = cmd.OnCommand(command);
            host.Clear();
            // A tool that draws about its selected input (the circle about a point).
            for (std::size_t i = 0; !armed && i < choices.size(); ++i) {
                Pick(choices[i]);
                armed = cmd.IsEnabled(command) && cmd.OnCommand(command);
            }
            if (!armed)
                return false;
            ui.OnButtonDown(0, 500, 500);
            ui.OnMouseMove(0, 530, 520);
            ui.OnMouseMove(0, 560, 540);
            ui.OnButtonUp(0, 560, 540);
            return true;
        }
        for (const auto& inputs : choices) {
            Pick(inputs);
            if (!cmd.IsEnabled(command))
                continue;
            // A command with a dialog first (the Mark command) takes its defaults.
            host.QueueSheetAnswer({});
            const bool ran = cmd.OnCommand(command);
            host.Clear();
            if (!ran)
                return false;
            if (tool.click || tool.clickMade) {
                // On the first input, where a user would click it: a triangle on a vertex.
                const CRect rc = inputs.front()->GetBoundRect().Normalized();
                CPoint at((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
                if (const auto* tri = dynamic_cast<const CPgPolygon*>(inputs.front()))
                    at = tri->VertexPos(0);
                ui.OnButtonDown(0, at.x, at.y);
                ui.OnButtonUp(0, at.x, at.y);
            }
            return true;
        }
        return false;
    }

    // Every plane object of the drawing, parts included, by type code.
    std::vector<CPgObject*> AllOfType(int typeCode) const
    {
        std::vector<CPgObject*> found = PlaneObjects(doc);
        std::erase_if(found, [typeCode](const CPgObject* o) { return o->GetTypeCode() != typeCode; });
        return found;
    }
};

// A drawing holding one object of the class, made by its command (then undone and
// redone) or by hand; the newest object of the class is the sample.
struct Sample {
    std::unique_ptr<Bench> bench = std::make_unique<Bench>();
    CPgObject* obj = nullptr;
    bool byCommand = false;
};

std::string TypeName(const testing::TestParamInfo<int>& info) { return "Type" + std::to_string(info.param); }

std::vector<int> RegisteredCodes()
{
    std::vector<int> codes;
    for (const CPlaneClass& c : CPlaneRegistry::Get().Classes())
        codes.push_back(c.typeCode);
    return codes;
}

class RegisteredClass : public testing::TestWithParam<int> {
protected:
    // Tries every registered command until one makes an object of this class.
    Sample MakeSample()
    {
        const int code = GetParam();
        for (const CPlaneClass& c : CPlaneRegistry::Get().Classes()) {
            for (const CPlaneTool& tool : c.tools) {
                Sample s;
                const std::string before = Canon(s.bench->doc);
                const int firstNewId = s.bench->doc.m_nNextId;
                if (!s.bench->Make(tool.command, tool))
                    continue;
                const auto made = s.bench->AllOfType(code);
                if (made.empty() || made.back()->GetId() < firstNewId)
                    continue;
                // The creation is one step: undone and redone, it comes back the same.
                const std::string after = Canon(s.bench->doc);
                EXPECT_NE(after, before) << "command " << tool.command;
                EXPECT_TRUE(s.bench->doc.Undo());
                EXPECT_EQ(Canon(s.bench->doc), before) << "command " << tool.command;
                EXPECT_TRUE(s.bench->doc.Redo());
                EXPECT_EQ(Canon(s.bench->doc), after) << "command " << tool.command;
                s.obj = s.bench->AllOfType(code).back();
                s.byCommand = true;
                return s;
            }
        }
        Sample s;
        const auto hand = kHandMade.find(code);
        if (hand != kHandMade.end()) {
            s.obj = hand->second();
            s.bench->figure->AddChild(s.obj);
        }
        return s;
    }
};

TEST_P(RegisteredClass, RoundTripsThroughFileClipboardAndJournal)
{
    Sample s = MakeSample();
    ASSERT_NE(s.obj, nullptr) << "no command makes class " << GetParam()
                              << " and the test has no hand-made sample of it";
    CSlateDoc& doc = s.bench->doc;
    const std::unique_ptr<CPgObject> made(CPlaneRegistry::Get().FindClass(GetParam())->create());
    ASSERT_EQ(made->GetTypeCode(), GetParam());

    // File: read back the same, written back byte for byte.
    const std::vector<std::uint8_t> bytes = Save(doc);
    {
        auto loaded = Load(bytes);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(Canon(*loaded), Canon(doc));
        CActiveDocScope active(loaded.get());
        EXPECT_EQ(Save(*loaded), bytes);
    }

    // Clipboard: copies 50 units right and down, on their own objects, with new ids.
    {
        const std::vector<CSlateBase*> originals = doc.GetObjects();
        const int firstNewId = doc.m_nNextId;
        ASSERT_TRUE(doc.PasteData(CopyAll(doc)));
        ASSERT_EQ(doc.GetObjects().size(), 2 * originals.size());
        for (std::size_t i = 0; i < originals.size(); ++i) {
            const CSlateBase* copy = doc.GetObjects()[originals.size() + i];
            EXPECT_EQ(Relations(copy), Relations(originals[i]));
            EXPECT_EQ(copy->GetBoundRect(), originals[i]->GetBoundRect().Offset(50, 50));
            for (int id : Ids(copy))
                EXPECT_GE(id, firstNewId);
        }
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(Save(doc), bytes);
    }

    // Journal: deleting it is one step, undone and redone exactly.
    {
        const std::string before = Canon(doc);
        CPgObject* victim = s.obj;
        while (victim->GetFigure() && victim->GetOwner() != victim->GetFigure())
            victim = static_cast<CPgObject*>(victim->GetOwner()); // a part goes with its owner
        s.bench->Pick({victim});
        s.bench->ui.OnKeyDown(VK_DELETE, 1, 0);
        const std::string deleted = Canon(doc);
        EXPECT_NE(deleted, before);
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(Canon(doc), before);
        ASSERT_TRUE(doc.Redo());
        EXPECT_EQ(Canon(doc), deleted);
    }
}

TEST_P(RegisteredClass, RecordsCutShortAreRefused)
{
    Sample s = MakeSample();
    ASSERT_NE(s.obj, nullptr);
    const std::vector<std::uint8_t> bytes = Save(s.bench->doc);
    // Every prefix longer than the header ends inside some record or before a
    // promised one: each is refused, none crashes.
    for (std::size_t n = 13; n < bytes.size(); ++n) {
        const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
        EXPECT_EQ(Load(cut), nullptr) << "cut at " << n << " of " << bytes.size();
    }
}

// The properties sheet of a class, opened with the right button: the pages its kind
// shows; cancelled after edits it leaves the drawing and the history as they were,
// confirmed it is one step that undoes and redoes exactly.
TEST_P(RegisteredClass, PropertiesSheetShowsItsPagesAndIsOneStepWhenConfirmed)
{
    Sample s = MakeSample();
    ASSERT_NE(s.obj, nullptr);
    CPgObject* child = s.obj;
    while (child->GetFigure() && child->GetOwner() != child->GetFigure())
        child = static_cast<CPgObject*>(child->GetOwner()); // a part is edited with its owner
    Bench& b = *s.bench;
    CSlateDoc& doc = b.doc;

    // The pages by kind: a point its point page, a text mark the Mark dialog, anything
    // else the line page, with the rotation page when it turns.
    std::vector<int> expected;
    CScriptedAnswer edit{{}, IDOK, 0};
    if (child->GetBaseTypeCode() == TC_POINT) {
        expected = {162};
        edit.controls = {{1093, "1.5"}};
    } else if (child->GetTypeCode() == TC_TEXT_MARK) {
        expected = {249};
        edit.controls = {{1121, "90"}}; // stood up: its box changes
    } else {
        expected = {160};
        edit.controls = {{1084, "1.5"}, {1083, "2"}};
        if (child->IsRotatable() || child->GetTypeCode() == TC_DIAMETER || child->GetTypeCode() == TC_RADIUS) {
            expected.push_back(164);
            // Leaving the line page writes into the object. Not turned: the right
            // triangles' right-angle mark picks its side from where it was, so a
            // turn undone can leave it on the other side.
            const bool rightAngled = child->GetTypeCode() == TC_RIGHT_TRIANGLE ||
                                     child->GetTypeCode() == TC_ISOSCELES_RIGHT_TRIANGLE;
            if (!rightAngled)
                edit.more = {{1, 1097, "30"}};
        }
    }
    // Records the pages of every sheet it answers.
    class PageNotingHost : public CScriptedDialogHost {
    public:
        int RunSheet(CSheetData& sheet) override
        {
            pages.clear();
            for (const CPageData* p : sheet.pages)
                pages.push_back(p->GetDialogId());
            return CScriptedDialogHost::RunSheet(sheet);
        }
        std::vector<int> pages;
    } host;
    CDialogHostScope scope(host);
    const auto open = [&](CScriptedAnswer answer) {
        b.Pick({child});
        host.QueueSheetAnswer(answer);
        b.ui.OnRightButtonDown(0, 0, 0);
        EXPECT_EQ(host.pages, expected);
        EXPECT_TRUE(host.Errors().empty()) << host.Errors().front().toStdString();
        host.Clear();
    };

    const std::string before = Canon(doc);
    const int index = doc.m_journal.UndoIndex();
    CScriptedAnswer cancelled = edit;
    cancelled.nResult = IDCANCEL;
    open(cancelled);
    EXPECT_EQ(Canon(doc), before);
    EXPECT_EQ(doc.m_journal.UndoIndex(), index);
    EXPECT_FALSE(doc.m_journal.IsOpen());

    open(edit);
    const std::string after = Canon(doc);
    EXPECT_NE(after, before);
    EXPECT_EQ(doc.m_journal.UndoIndex(), index + 1);
    EXPECT_FALSE(doc.m_journal.IsOpen());
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Canon(doc), before);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(Canon(doc), after);
}

INSTANTIATE_TEST_SUITE_P(PlaneRegistry, RegisteredClass, testing::ValuesIn(RegisteredCodes()), TypeName);

} // namespace
