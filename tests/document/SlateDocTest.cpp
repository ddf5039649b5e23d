/*
 * Checks what a drawing document does with its top-level objects: selecting by click, hit testing,
 * drags, deletion, repaint area and update listeners. Each fixture test builds small containers or
 * objects, calls the document, and compares its lists with what the containers noted down. The
 * containers answer hit tests and removals themselves, so the results rest on both sides. The
 * tests do not delete a container passed to AddObject.
 */
#include "core/ChildContainer.h"
#include "document/SlateDoc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// A child of a test container: a box with an optional parent it depends on.
class Child : public CSlateBase {
public:
    // The id is set by hand because the first base argument is false; the ActiveDoc test shows
    // that true takes it from the active document. Being 10 by 10, a child at (10, 10) is hit at
    // (15, 15).
    Child(int id, int x, int y, Child* parent = nullptr) : CSlateBase(false, x, y), parent(parent)
    {
        SetId(id);
        SetSize(10, 10);
    }
    int GetTypeCode() const override { return 1011; }
    Child* parent;
};

// Just enough of a container for the document's operations: children hit first,
// then the default frame test.
class Container : public CChildContainer {
public:
    Container(int type, int id, CRect frame) : m_nType(type)
    {
        SetId(id);
        SetBoundRect(frame.left, frame.top, frame.right, frame.bottom);
    }
    // The container owns its children. RemoveWithDependents takes a child out of this list before
    // deleting it, so no child is deleted twice.
    ~Container() override
    {
        for (Child* c : children)
            delete c;
    }
    int GetTypeCode() const override { return m_nType; }

    Child* Add(int id, int x, int y, Child* parent = nullptr)
    {
        children.push_back(new Child(id, x, y, parent));
        children.back()->SetOwner(this);
        return children.back();
    }

    // The first child in creation order whose frame holds the point wins and is kept for
    // GetHitChild. Only when no child is hit does the base class test the container's own frame.
    int HitTest(int x, int y) override
    {
        for (Child* c : children) {
            if (c->GetBoundRect().Contains(x, y)) {
                m_pHit = c;
                m_nHitCode = HIT_PART;
                return HIT_PART;
            }
        }
        return CSlateBase::HitTest(x, y);
    }
    int BeginPartDrag(int, int x, int y) override
    {
        partDrags.push_back(CPoint(x, y));
        return 0;
    }
    // The sum lets a test see that both coordinates arrive and that the document hands the result
    // back, as in 220 + 30 = 250.
    int PartDrag(int, int x, int y) override { return x + y; }
    int EndPartDrag(int, int x, int y) override
    {
        partDrags.push_back(CPoint(x, y));
        return 0;
    }
    void BeginHandleDrag(int x, int y) override { handleDrags.push_back(CPoint(x, y)); }

    CSlateBase* GetHitChild() const override { return m_pHit; }
    bool IsChildSelected(const CSlateBase* c) const override
    {
        return std::find(selected.begin(), selected.end(), c) != selected.end();
    }
    void SelectChild(CSlateBase* c) override
    {
        if (!IsChildSelected(c))
            selected.push_back(c);
    }
    void DeselectChild(CSlateBase* c) override { std::erase(selected, c); }
    const std::vector<CSlateBase*>& GetSelectedChildren() const override { return selected; }
    CSlateBase* FindById(int id) const override
    {
        for (Child* c : children)
            if (c->GetId() == id)
                return c;
        return nullptr;
    }
    int GetChildCount() const override { return int(children.size()); }
    // Collects the target and everything built on it, directly or through others, in one pass.
    // With p, q on p and r on q, removing q finds q, then r through its parent q, and leaves p. An
    // object that is not a child here is refused before anything changes.
    bool RemoveWithDependents(CSlateBase* target) override
    {
        if (std::find(children.begin(), children.end(), target) == children.end())
            return false;
        std::vector<Child*> doomed;
        for (Child* c : children) { // creation order: parents come first
            const bool dies = c == target || std::find(doomed.begin(), doomed.end(), c->parent) != doomed.end();
            if (dies)
                doomed.push_back(c);
        }
        // Deletion waits until the collecting is over, since the loop above still walks children.
        // A child leaves both lists before it is deleted, so neither keeps a pointer to freed
        // memory.
        for (Child* c : doomed) {
            std::erase(children, c);
            std::erase(selected, static_cast<CSlateBase*>(c));
            delete c;
        }
        return true;
    }
    void SetMode(int mode) override { this->mode = mode; }

    std::vector<Child*> children;
    std::vector<CSlateBase*> selected;
    std::vector<CPoint> partDrags;
    std::vector<CPoint> handleDrags;
    int mode = 0;

private:
    int m_nType;
    CSlateBase* m_pHit = nullptr;
};

class DocTest : public testing::Test {
protected:
    Container* AddFigure(int id, CRect frame)
    {
        auto* f = new Container(TC_FIGURE, id, frame);
        doc.AddObject(f);
        return f;
    }
    Container* AddSystem(int id, CRect frame)
    {
        auto* s = new Container(TC_COORD_SYSTEM, id, frame);
        doc.AddObject(s);
        return s;
    }
    std::vector<int> InputIds() const
    {
        std::vector<int> ids;
        for (CSlateBase* o : doc.GetToolInputs())
            ids.push_back(o->GetId());
        return ids;
    }

    CSlateDoc doc;
};

} // namespace

TEST_F(DocTest, RepaintAreaReplacesWhenEmptyAndUnitesOtherwise)
{
    // Lies far from the origin: united with an empty area at (0, 0), it would come back stretched
    // to the origin.
    doc.AddDirtyRect(CRect(5000, 5000, 5010, 5010));
    EXPECT_EQ(doc.GetDirtyRect(), CRect(5000, 5000, 5010, 5010));
    doc.AddDirtyRect(CRect(0, 0, 10, 10));
    EXPECT_EQ(doc.GetDirtyRect(), CRect(0, 0, 5010, 5010));
    doc.ClearDirtyRect();
    doc.AddDirtyRect(CRect(0, 0, 0, 50)); // zero width counts as empty
    doc.AddDirtyRect(CRect(20, 20, 30, 30));
    EXPECT_EQ(doc.GetDirtyRect(), CRect(20, 20, 30, 30));
}

TEST_F(DocTest, ToolInputsAreAtMostThreeSelectedChildrenOfSelectedFigures)
{
    Container* f1 = AddFigure(1, CRect(0, 0, 100, 100));
    Container* f2 = AddFigure(5, CRect(200, 0, 300, 100));
    Container* sys = AddSystem(9, CRect(400, 0, 500, 100));
    Child* a = f1->Add(2, 10, 10);
    Child* b = f1->Add(3, 30, 10);
    Child* c = f2->Add(6, 210, 10);
    Child* d = f2->Add(7, 230, 10);

    // d is selected before c although c was created first, so the expected 3, 7, 6 follows the
    // selection and not the creation order.
    f1->SelectChild(b);
    f2->SelectChild(d);
    f2->SelectChild(c);
    doc.AddToSelection(f1);
    doc.AddToSelection(f2);
    doc.UpdateToolInputs();
    EXPECT_EQ(InputIds(), (std::vector<int>{3, 7, 6})); // selection order

    f1->SelectChild(a); // 2 + 2 > 3
    doc.UpdateToolInputs();
    EXPECT_TRUE(doc.GetToolInputs().empty());

    // Going back to three children first makes sure the empty list below comes from the coordinate
    // system and not from the count.
    f1->DeselectChild(a);
    doc.AddToSelection(sys); // a coordinate system among the selection
    doc.UpdateToolInputs();
    EXPECT_TRUE(doc.GetToolInputs().empty());
}

// A plain click replaces the selection by the container and child it hits, or by nothing. With
// Shift a hit child is added or taken out, an added child bringing its container along, and a hit
// on a frame toggles the whole container.
TEST_F(DocTest, ClickSelectPicksContainersAndChildren)
{
    Container* f1 = AddFigure(1, CRect(0, 0, 100, 100));
    Container* f2 = AddFigure(5, CRect(200, 0, 300, 100));
    Child* a = f1->Add(2, 10, 10);
    Child* b = f1->Add(3, 50, 50);
    Child* c = f2->Add(6, 210, 10);

    doc.ClickSelect(0, 15, 15); // on child a
    EXPECT_EQ(doc.GetSelection(), std::vector<CSlateBase*>{f1});
    EXPECT_EQ(f1->selected, std::vector<CSlateBase*>{a});

    doc.ClickSelect(MK_SHIFT, 55, 55); // Shift adds b
    doc.ClickSelect(MK_SHIFT, 215, 15); // and c in the other figure
    EXPECT_EQ(doc.GetSelection(), (std::vector<CSlateBase*>{f1, f2}));
    EXPECT_EQ(f1->selected, (std::vector<CSlateBase*>{a, b}));
    doc.ClickSelect(MK_SHIFT, 15, 15); // Shift on a selected child deselects it
    EXPECT_EQ(f1->selected, std::vector<CSlateBase*>{b});
    EXPECT_TRUE(f1->IsSelected());

    doc.ClickSelect(MK_SHIFT, 250, 98); // Shift on a frame toggles the whole figure
    EXPECT_EQ(doc.GetSelection(), std::vector<CSlateBase*>{f1});
    EXPECT_FALSE(f2->IsSelected());
    EXPECT_EQ(f2->selected, std::vector<CSlateBase*>{c}); // children keep their own state

    doc.ClickSelect(MK_SHIFT, 700, 700); // Shift on nothing keeps everything
    EXPECT_EQ(doc.GetSelection(), std::vector<CSlateBase*>{f1});
    doc.ClickSelect(0, 700, 700);
    EXPECT_TRUE(doc.GetSelection().empty());
    EXPECT_FALSE(f1->IsSelected());
}

TEST_F(DocTest, ClickSelectWorksOnCoordinateSystemCurves)
{
    Container* sys = AddSystem(1, CRect(0, 0, 100, 100));
    Child* curve = sys->Add(2, 20, 20);
    doc.ClickSelect(MK_SHIFT, 25, 25);
    EXPECT_EQ(doc.GetSelection(), std::vector<CSlateBase*>{sys});
    EXPECT_TRUE(sys->IsChildSelected(curve));
    doc.ClickSelect(MK_SHIFT, 25, 25);
    EXPECT_FALSE(sys->IsChildSelected(curve));
    doc.ClickSelect(0, 25, 25);
    EXPECT_TRUE(sys->IsChildSelected(curve));
}

// Only selected objects answer: (45, 45) gives HIT_NONE before AddToSelection and HIT_PART after
// it. In the frame of 100 by 100, (1, 1) is in a corner handle, (30, 98) on the bottom band and
// (70, 70) in the interior, away from the child at 40 to 50.
TEST_F(DocTest, HitTestSelectionReportsMovesReshapesAndParts)
{
    Container* f = AddFigure(1, CRect(0, 0, 100, 100));
    f->Add(2, 40, 40);
    EXPECT_EQ(doc.HitTestSelection(45, 45), HIT_NONE); // nothing selected
    doc.AddToSelection(f);
    EXPECT_EQ(doc.HitTestSelection(45, 45), HIT_PART);
    EXPECT_EQ(doc.HitTestSelection(1, 1), HIT_HANDLE);
    EXPECT_EQ(doc.HitTestSelection(30, 98), HIT_EDGE);
    EXPECT_EQ(doc.HitTestSelection(70, 70), HIT_NONE); // inside only
}

TEST_F(DocTest, CommitNewObjectSelectsItAndDisarmsUnlessSerial)
{
    for (const bool serial : {false, true}) {
        CSlateDoc d;
        d.m_bSerialMode = serial;
        d.m_nTool = 32842;
        d.m_nState = InteractionState::CoordSystemTool;
        auto* old = new Container(TC_COORD_SYSTEM, 1, CRect(0, 0, 10, 10));
        d.AddObject(old);
        d.AddToSelection(old);
        auto* made = new Container(TC_FIGURE, 2, CRect(100, 100, 200, 150));
        d.m_pCreating = made;
        d.AddCreatingFigure(made);
        d.CommitNewObject();
        EXPECT_EQ(d.GetObjects().back(), made);
        EXPECT_EQ(d.GetFigures(), std::vector<CSlateBase*>{made});
        EXPECT_EQ(d.GetSelection(), std::vector<CSlateBase*>{made});
        EXPECT_FALSE(old->IsSelected());
        EXPECT_EQ(d.m_pCreating, nullptr);
        // The frame (100, 100, 200, 150) widened by 16 on each side.
        EXPECT_EQ(d.GetDirtyRect(), CRect(84, 84, 216, 166));
        EXPECT_EQ(d.m_nTool, serial ? 32842 : -1);
        EXPECT_EQ(d.m_nState, serial ? InteractionState::CoordSystemTool : InteractionState::Selected);
    }
}

TEST_F(DocTest, PartDragGoesToTheHitContainerAlone)
{
    Container* f1 = AddFigure(1, CRect(0, 0, 100, 100));
    Container* f2 = AddFigure(5, CRect(200, 0, 300, 100));
    f2->Add(6, 210, 10);
    doc.AddToSelection(f1);
    doc.AddToSelection(f2);
    // An unrelated area far away: left in place, it would stretch the repaint area checked below
    // to (901, 901).
    doc.AddDirtyRect(CRect(900, 900, 901, 901));

    doc.StartPartDrag(0, 215, 15);
    EXPECT_EQ(doc.GetSelection(), std::vector<CSlateBase*>{f2});
    EXPECT_EQ(f2->mode, 1);
    EXPECT_EQ(doc.GetDirtyRect(), CRect(184, -16, 316, 116)); // cleared, then the figure
    EXPECT_EQ(doc.ContinuePartDrag(0, 220, 30), 250);
    doc.FinishPartDrag(0, 230, 40);
    EXPECT_EQ(f2->partDrags, (std::vector<CPoint>{{215, 15}, {230, 40}}));
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(DocTest, HandleDragKeepsOnlyTheObjectWhoseHandleWasHit)
{
    Container* f1 = AddFigure(1, CRect(0, 0, 100, 100));
    Container* f2 = AddFigure(5, CRect(200, 0, 300, 100));
    doc.AddToSelection(f1);
    doc.AddToSelection(f2);
    doc.StartHandleDrag(296, 96);
    EXPECT_EQ(doc.GetSelection(), std::vector<CSlateBase*>{f2});
    EXPECT_EQ(f2->handleDrags, std::vector<CPoint>{CPoint(296, 96)});
    EXPECT_TRUE(f1->handleDrags.empty());
}

TEST_F(DocTest, FindByIdLooksIntoContainers)
{
    Container* f = AddFigure(1, CRect(0, 0, 100, 100));
    Child* a = f->Add(2, 10, 10);
    Container* s = AddSystem(3, CRect(0, 0, 10, 10));
    EXPECT_EQ(doc.FindById(1), f);
    EXPECT_EQ(doc.FindById(2), a);
    EXPECT_EQ(doc.FindById(3), s);
    EXPECT_EQ(doc.FindById(4), nullptr);
}

// Children 3 and 4 depend on child 2 in a chain, so deleting child 2 empties the figure, and the
// emptied figure leaves the object list, the figure list and the selection as well.
TEST_F(DocTest, DeletingThePointAFigureIsBuiltOnDeletesTheFigure)
{
    Container* f = AddFigure(1, CRect(0, 0, 100, 100));
    Container* other = AddFigure(10, CRect(200, 0, 300, 100));
    Child* p = f->Add(2, 10, 10);
    Child* q = f->Add(3, 30, 30, p);
    f->Add(4, 50, 50, q);
    Child* keep = other->Add(11, 210, 10);
    doc.AddToSelection(f);
    // q becomes a tool input, so the test also covers a pointer that must not stay in that list
    // once q is deleted.
    f->SelectChild(q);
    doc.UpdateToolInputs();

    EXPECT_TRUE(doc.DeleteObject(keep)); // the other figure's last child takes its figure along
    EXPECT_EQ(doc.GetFigures(), std::vector<CSlateBase*>{f});

    EXPECT_TRUE(doc.DeleteObject(p));
    EXPECT_TRUE(doc.GetObjects().empty());
    EXPECT_TRUE(doc.GetFigures().empty());
    EXPECT_TRUE(doc.GetSelection().empty());
    EXPECT_TRUE(doc.GetToolInputs().empty());
    EXPECT_EQ(doc.FindById(4), nullptr);
}

TEST_F(DocTest, DeletingAChildKeepsItsParentsAndTheFigure)
{
    Container* f = AddFigure(1, CRect(0, 0, 100, 100));
    Child* p = f->Add(2, 10, 10);
    Child* q = f->Add(3, 30, 30, p);
    f->Add(4, 50, 50, q);
    // Takes q and child 4, which is built on it, and leaves p. The repaint area is the figure's
    // whole frame widened by 16, not just the places of the removed children.
    EXPECT_TRUE(doc.DeletePlaneObject(q));
    EXPECT_EQ(f->GetChildCount(), 1);
    EXPECT_EQ(doc.FindById(2), p);
    EXPECT_EQ(doc.GetDirtyRect(), CRect(-16, -16, 116, 116));
}

TEST_F(DocTest, DeleteRefusesWhatIsNotInTheDocument)
{
    Container* s = AddSystem(1, CRect(0, 0, 100, 100));
    // These live on the stack, so a refused call must leave them alone; deleting one would be
    // undefined behaviour.
    Container stranger(TC_COORD_SYSTEM, 2, CRect(0, 0, 1, 1));
    Container strangeFigure(TC_FIGURE, 3, CRect(0, 0, 1, 1));
    Child loose(4, 0, 0);
    EXPECT_FALSE(doc.DeleteObject(&stranger));
    EXPECT_FALSE(doc.DeleteObject(&strangeFigure));
    EXPECT_FALSE(doc.DeleteObject(&loose));
    EXPECT_FALSE(doc.DeleteFigure(s)); // not a figure
    EXPECT_EQ(doc.GetObjects().size(), 1u);
    EXPECT_FALSE(doc.IsModified());

    doc.AddToSelection(s);
    EXPECT_TRUE(doc.DeleteObject(s));
    EXPECT_TRUE(doc.GetObjects().empty());
    EXPECT_TRUE(doc.GetSelection().empty());
}

TEST_F(DocTest, ViewsHearOfUpdatesUntilTheyLeave)
{
    int calls = 0;
    // The lambda holds a reference to the local calls, and the fixture's document outlives this
    // function, so the listener has to be removed before the end.
    const int h = doc.AddUpdateListener([&] { ++calls; });
    doc.UpdateAllViews();
    doc.RemoveUpdateListener(h);
    doc.UpdateAllViews();
    EXPECT_EQ(calls, 1);
}

// An object constructed with true as first argument takes its id from the active document's
// m_nNextId, here 7, and gets -1 when there is none. Destroying the active document must clear
// both ways of reaching it.
TEST(ActiveDoc, ObjectsSeeTheActiveDocumentUntilItGoes)
{
    auto doc = std::make_unique<CSlateDoc>();
    doc->m_nNextId = 7;
    CSlateDoc::SetActive(doc.get());
    EXPECT_EQ(GetActiveServices(), doc.get());
    EXPECT_EQ(CSlateDoc::GetActive(), doc.get());
    EXPECT_EQ(CSlateBase(true, 0, 0).GetId(), 7);
    // A document closed while active must not leave objects a dangling drawing.
    doc.reset();
    EXPECT_EQ(GetActiveServices(), nullptr);
    EXPECT_EQ(CSlateDoc::GetActive(), nullptr);
    EXPECT_EQ(CSlateBase(true, 0, 0).GetId(), -1);
}
