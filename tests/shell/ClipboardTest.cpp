// Cut, Copy and Paste through the main window's commands and the system clipboard.
#include "EmfReader.h"
#include "ProgramRun.h"
#include "TestDrawing.h"

#include "core/TypeCodes.h"
#include "document/SlateDoc.h"
#include "interaction/Interaction.h"
#include "plane/base/PgFigure.h"
#include "plane/points/Points.h"
#include "platform/Clipboard.h"
#include "platform/DialogHost.h"
#include "platform/Resolution.h"
#include "resources/CommandIds.h"
#include "shell/ClipPictures.h"
#include "shell/MainFrame.h"
#include "view/SlateView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMdiArea>
#include <QJsonDocument>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

constexpr int kNew = 57600;
constexpr int kCut = 57635;
constexpr int kCopy = 57634;
constexpr int kPaste = 57637;
constexpr int kUndo = 57643;
constexpr int kRedo = 57644;
constexpr int kSpecialCopy = 32920;

// The road: points A (100, 300) and B (500, 300) joined by a segment, a point C
// (250, 100) and the perpendicular from C to the segment with its right-angle mark,
// all in one figure.
const char* kRoad = R"(command 32774
click 100 300
command 32774
click 500 300
click 100 300
click 500 300 shift
command 32785
command 32774
click 250 100
click 250 100
click 300 300 shift
command 32807
)";

class ClipboardTest : public testing::Test {
protected:
    QTemporaryDir settingsDir;
    CScriptedDialogHost host;
    std::unique_ptr<CDialogHostScope> scope;
    std::unique_ptr<CMainFrame> frame;

    void SetUp() override
    {
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        ComputePageExtent(std::nullopt);
        scope = std::make_unique<CDialogHostScope>(host);
        frame = std::make_unique<CMainFrame>();
        frame->resize(1400, 1100);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        QGuiApplication::clipboard()->clear();
        NewDrawing();
    }
    void TearDown() override
    {
        // The drawings are thrown away unsaved.
        for (QMdiSubWindow* w : frame->MdiArea()->subWindowList())
            qobject_cast<CChildFrame*>(w)->GetDocument()->SetModifiedFlag(false);
        frame.reset();
        scope.reset();
    }

    void NewDrawing()
    {
        frame->RunCommand(kNew);
        CSlateView* view = frame->ActiveChild()->GetView();
        view->horizontalScrollBar()->setValue(0);
        view->verticalScrollBar()->setValue(0);
    }
    CSlateDoc* Doc() const { return frame->ActiveChild()->GetDocument(); }
    QWidget* Client() const { return frame->ActiveChild()->GetView()->viewport(); }

    bool Run(int id) { return frame->RunCommand(id); }
    bool Enabled(int id)
    {
        frame->UpdateCommandUI();
        return frame->Action(id)->isEnabled();
    }
    void Click(int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(Client(), Qt::LeftButton, mods, QPoint(x, y));
    }
    void Road()
    {
        const QStringList lines = QString::fromLatin1(kRoad).split(u'\n', Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            const QStringList w = line.split(u' ');
            if (w[0] == QLatin1String("command"))
                Run(w[1].toInt());
            else
                Click(w[1].toInt(), w[2].toInt(), w.size() > 3 ? Qt::ShiftModifier : Qt::NoModifier);
        }
        ASSERT_EQ(Doc()->GetObjects().size(), 1u);
        ASSERT_EQ(Figure(0)->GetChildCount(), 6);
    }
    // The whole figure selected, none of its children: a click on a child selects
    // both, a Shift-click on the child again leaves the figure alone.
    void SelectFigure(int x = 300, int y = 300)
    {
        Click(700, 200);
        Click(x, y);
        Click(x, y, Qt::ShiftModifier);
        ASSERT_EQ(Doc()->GetSelection().size(), 1u);
        ASSERT_TRUE(static_cast<CChildContainer*>(Doc()->GetSelection().front())->GetSelectedChildren().empty());
    }
    CPgFigure* Figure(std::size_t i) const { return static_cast<CPgFigure*>(Doc()->GetObjects().at(i)); }
    static CPoint PosOf(const CPgFigure* f, std::size_t child)
    {
        return static_cast<const CPgPoint*>(f->GetChildren().at(child))->GetPos();
    }
    static void Offer(const QByteArray& block)
    {
        auto* data = new QMimeData;
        data->setData(SlateObjectFormat(), block);
        QGuiApplication::clipboard()->setMimeData(data);
    }
};

std::vector<int> TypesOf(const std::vector<CSlateBase*>& objects)
{
    std::vector<int> types;
    for (const CSlateBase* o : objects)
        types.push_back(o->GetTypeCode());
    return types;
}

TEST_F(ClipboardTest, CopyThenPasteLandsFiftyRightAndDownWithNewIdentifiersAsOneStep)
{
    Road();
    SelectFigure();
    CPgFigure* original = Figure(0);
    const std::vector<int> originalIds = Ids(original);
    ASSERT_TRUE(Enabled(kCopy));
    EXPECT_FALSE(Enabled(kPaste)); // nothing of ours on the clipboard yet
    ASSERT_TRUE(Run(kCopy));
    // Copying changes neither the drawing nor its history.
    EXPECT_EQ(Doc()->GetObjects().size(), 1u);
    EXPECT_EQ(Doc()->GetSelection(), std::vector<CSlateBase*>{original});
    Doc()->SetModifiedFlag(false);
    const int undoBefore = Doc()->m_journal.UndoIndex();
    const int nextBefore = Doc()->m_nNextId;

    ASSERT_TRUE(Enabled(kPaste));
    ASSERT_TRUE(Run(kPaste));
    ASSERT_EQ(Doc()->GetObjects().size(), 2u);
    CPgFigure* pasted = Figure(1);
    EXPECT_EQ(Doc()->GetSelection(), std::vector<CSlateBase*>{pasted});
    EXPECT_EQ(Doc()->m_nState, InteractionState::Selected);
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(Relations(pasted), Relations(original));
    for (int id : Ids(pasted))
        EXPECT_GE(id, nextBefore);
    EXPECT_GE(pasted->GetId(), nextBefore);
    for (std::size_t i : {0u, 1u, 3u})
        EXPECT_EQ(PosOf(pasted, i), CPoint(PosOf(original, i).x + 50, PosOf(original, i).y + 50)) << i;
    EXPECT_EQ(Doc()->m_journal.UndoIndex(), undoBefore + 1);

    // One Undo takes the copy away and selects the copied figure again.
    ASSERT_TRUE(Run(kUndo));
    ASSERT_EQ(Doc()->GetObjects().size(), 1u);
    EXPECT_EQ(Doc()->GetSelection(), std::vector<CSlateBase*>{original});
    EXPECT_EQ(Ids(original), originalIds);

    // The clipboard is not the drawing: pasted twice, both copies lie 50 from the copied one.
    ASSERT_TRUE(Run(kPaste));
    ASSERT_TRUE(Run(kPaste));
    ASSERT_EQ(Doc()->GetObjects().size(), 3u);
    EXPECT_EQ(PosOf(Figure(1), 0), CPoint(150, 350));
    EXPECT_EQ(PosOf(Figure(2), 0), CPoint(150, 350));
    const std::vector<int> firstCopy = Ids(Figure(1));
    EXPECT_GT(Figure(2)->GetId(), *std::max_element(firstCopy.begin(), firstCopy.end()));
    EXPECT_EQ(Doc()->GetSelection(), std::vector<CSlateBase*>{Figure(2)});
}

TEST_F(ClipboardTest, TwoSelectedPointsCopyTheWholeFigureAndCutDeletesOnlyThemAndTheirDependents)
{
    Road();
    Click(700, 200);
    Click(100, 300);
    Click(500, 300, Qt::ShiftModifier);
    CPgFigure* figure = Figure(0);
    ASSERT_EQ(figure->GetSelectedChildren().size(), 2u);
    const std::string whole = Relations(figure);
    const std::vector<int> ids = Ids(figure);
    const int undoBefore = Doc()->m_journal.UndoIndex();
    const std::vector<std::uint8_t> drawing = Save(*Doc());

    ASSERT_TRUE(Run(kCut));
    // On the clipboard: the whole figure.
    CSlateDoc other;
    ASSERT_TRUE(other.PasteData(ClipboardDrawing()));
    ASSERT_EQ(other.GetObjects().size(), 1u);
    EXPECT_EQ(Relations(other.GetObjects().front()), whole);
    // In the drawing: A, B, the segment on them, the perpendicular on the segment
    // and its mark are gone; C stays. One step.
    ASSERT_EQ(Doc()->GetObjects().size(), 1u);
    ASSERT_EQ(Figure(0)->GetChildCount(), 1);
    EXPECT_EQ(PosOf(Figure(0), 0), CPoint(250, 100));
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(Doc()->m_journal.UndoIndex(), undoBefore + 1);
    // Undone, every object is back at its place: the same drawing order, the same file.
    const std::vector<std::uint8_t> cut = Save(*Doc());
    ASSERT_TRUE(Run(kUndo));
    EXPECT_EQ(Ids(Figure(0)), ids);
    EXPECT_EQ(Save(*Doc()), drawing);
    ASSERT_TRUE(Run(kRedo));
    EXPECT_EQ(Save(*Doc()), cut);
    ASSERT_TRUE(Run(kUndo));
    EXPECT_EQ(Save(*Doc()), drawing);
}

TEST_F(ClipboardTest, AFigureAndACoordinateSystemTravelInSelectionOrderAndArriveSelected)
{
    Road();
    Run(ID_DRAW_COORD_SYSTEM);
    QTest::mousePress(Client(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 450));
    QMouseEvent move(QEvent::MouseMove, QPointF(800, 600), Client()->mapToGlobal(QPointF(800, 600)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Client(), &move);
    QTest::mouseRelease(Client(), Qt::LeftButton, Qt::NoModifier, QPoint(900, 750));
    ASSERT_EQ(TypesOf(Doc()->GetObjects()), (std::vector<int>{TC_FIGURE, TC_COORD_SYSTEM}));
    CSlateBase* system = Doc()->GetObjects()[1];
    const CRect frameRect = system->GetBoundRect();

    Click(700, 200);
    Click(frameRect.left + frameRect.Width() / 4, frameRect.top); // the system first
    Click(300, 300, Qt::ShiftModifier);                            // then the figure
    ASSERT_EQ(TypesOf(Doc()->GetSelection()), (std::vector<int>{TC_COORD_SYSTEM, TC_FIGURE}));
    ASSERT_TRUE(Run(kCopy));

    const QByteArray block = ClipboardDrawing();
    ASSERT_GE(block.size(), 8);
    EXPECT_EQ(block.left(8), QByteArray("\2\0\0\0\xD1\7\0\0", 8)); // n = 2, then the system's code 2001
    CSlateDoc other;
    ASSERT_TRUE(other.PasteData(block));
    EXPECT_EQ(TypesOf(other.GetObjects()), (std::vector<int>{TC_COORD_SYSTEM, TC_FIGURE}));

    ASSERT_TRUE(Run(kPaste));
    ASSERT_EQ(Doc()->GetObjects().size(), 4u);
    const auto& objects = Doc()->GetObjects();
    EXPECT_EQ(Doc()->GetSelection(), (std::vector<CSlateBase*>{objects[2], objects[3]}));
    EXPECT_EQ(TypesOf(Doc()->GetSelection()), (std::vector<int>{TC_COORD_SYSTEM, TC_FIGURE}));
    EXPECT_EQ(objects[2]->GetBoundRect(), frameRect.Offset(50, 50));
}

TEST_F(ClipboardTest, CopyLeavesOnlyTheDrawingAndItsPicturesWithoutSelectionMarks)
{
    Road();
    QGuiApplication::clipboard()->setText(QStringLiteral("from before"));
    // Two children selected: the window shows their marks.
    Click(700, 200);
    Click(100, 300);
    Click(250, 100, Qt::ShiftModifier);
    ASSERT_EQ(Figure(0)->GetSelectedChildren().size(), 2u);
    CSlateView* view = frame->ActiveChild()->GetView();
    view->Activate(); // as when it has the focus: marks would go to it
    view->viewport()->repaint();
    const QImage shown = view->BackBuffer().copy();
    ASSERT_TRUE(Run(kCopy));
    // Making the pictures draws nothing into the window (the marks of the selected
    // children would go there, inverted: one picture alone shows it).
    EXPECT_EQ(view->BackBuffer(), shown);
    QString error;
    ASSERT_FALSE(PicturePng({Figure(0)}, &error).isEmpty()) << error.toStdString();
    EXPECT_EQ(view->BackBuffer(), shown);

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    QStringList formats = data->formats();
    formats.sort();
    EXPECT_EQ(formats, (QStringList{SlateObjectFormat(), "image/png", "image/svg+xml"}));

    const CRect area = PictureArea({Figure(0)});
    const QImage png = QImage::fromData(data->data("image/png"), "PNG");
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), QSize(area.Width(), area.Height()));
    // The segment from A to B is in the picture, in black, where it lies; above it
    // and right of the perpendicular there is nothing.
    const auto blackAt = [&](int x, int y0, int y1) {
        for (int y = y0; y <= y1; ++y)
            if (png.pixel(x - area.left, y - area.top) == qRgb(0, 0, 0))
                return true;
        return false;
    };
    EXPECT_TRUE(blackAt(400, 298, 302));
    EXPECT_FALSE(blackAt(400, 150, 280));

    // The same picture as with nothing selected: no marks.
    Click(700, 200);
    ASSERT_TRUE(Doc()->GetSelection().empty());
    EXPECT_EQ(png, QImage::fromData(PicturePng({Figure(0)}, &error), "PNG")) << error.toStdString();

    // The SVG is well formed and one document unit is one of its pixels.
    QXmlStreamReader svg(data->data("image/svg+xml"));
    ASSERT_TRUE(svg.readNextStartElement());
    EXPECT_EQ(svg.name(), QLatin1String("svg"));
    EXPECT_EQ(svg.attributes().value("viewBox").toString(),
              QStringLiteral("0 0 %1 %2").arg(area.Width()).arg(area.Height()));
    while (!svg.atEnd())
        svg.readNext();
    EXPECT_FALSE(svg.hasError()) << svg.errorString().toStdString();
}

// Special Copy is for other programs: a metafile at the printer's resolution with
// SVG and PNG beside it, no drawing block and no selection marks.
TEST_F(ClipboardTest, SpecialCopyPutsOnlyPicturesOfTheSelectionOnTheClipboard)
{
    Road();
    Click(700, 200);
    EXPECT_FALSE(Enabled(kSpecialCopy));
    QGuiApplication::clipboard()->setText(QStringLiteral("from before"));
    SelectFigure();
    ASSERT_TRUE(Enabled(kSpecialCopy));
    const int stepsBefore = Doc()->m_journal.UndoIndex();
    ASSERT_TRUE(Run(kSpecialCopy));
    EXPECT_EQ(Doc()->m_journal.UndoIndex(), stepsBefore);

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    QStringList formats = data->formats();
    formats.sort();
    EXPECT_EQ(formats, (QStringList{"image/emf", "image/png", "image/svg+xml", "image/x-emf"}));
    EXPECT_FALSE(ClipboardHasDrawing());

    const QByteArray emf = data->data("image/emf");
    EXPECT_EQ(emf, data->data("image/x-emf"));
    const std::vector<EmfRecord> records = ReadEmf(emf);
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records.front().type, 1u);  // header
    EXPECT_EQ(records.front().Int(40), 0x464D4520); // its signature
    EXPECT_EQ(records.back().type, 14u);  // end
    EXPECT_FALSE(Outlines(records).empty());
    // Framed by the figure, at the printer's scale: wider than the figure on screen.
    const QRect bounds = records.front().Rect(8);
    const CRect area = PictureArea({Figure(0)});
    EXPECT_GT(bounds.width(), area.Width() * GetPrinterResolution() / 144 / 2);

    QString error;
    EXPECT_EQ(QImage::fromData(data->data("image/png"), "PNG"),
              QImage::fromData(PicturePng({Figure(0)}, &error), "PNG")) << error.toStdString();
}

TEST_F(ClipboardTest, PastingIntoAnotherDrawingTakesIdentifiersFromItsCounter)
{
    Road();
    SelectFigure();
    ASSERT_TRUE(Run(kCopy));
    CSlateDoc* first = Doc();
    const std::string road = Relations(Figure(0));

    NewDrawing();
    ASSERT_NE(Doc(), first);
    Run(ID_DRAW_POINT);
    Click(700, 700);
    const int next = Doc()->m_nNextId;
    ASSERT_EQ(next, 2);
    ASSERT_TRUE(Run(kPaste));
    ASSERT_EQ(Doc()->GetObjects().size(), 2u);
    EXPECT_EQ(Figure(1)->GetId(), next);
    EXPECT_EQ(Relations(Figure(1)), road);
    const std::vector<int> ids = Ids(Figure(1));
    EXPECT_EQ(*std::min_element(ids.begin(), ids.end()), next + 1);
    EXPECT_EQ(first->GetObjects().size(), 1u);
}

TEST_F(ClipboardTest, AHostileBlockOnTheClipboardPastesNothingAndSaysSo)
{
    Road();
    SelectFigure();
    ASSERT_TRUE(Run(kCopy));
    const QByteArray good = ClipboardDrawing();
    QByteArray unknownCode = good;
    unknownCode.replace(4, 4, QByteArray("\xE7\3\0\0", 4)); // 999
    QByteArray secondCut = QByteArray("\2\0\0\0", 4) + good.mid(4) + good.mid(4, 40);
    QByteArray nestedCount = good; // the figure claims far more children than bytes
    nestedCount.replace(8 + CSlateBase::BASE_RECORD_SIZE, 4, QByteArray("\xFF\xFF\xFF\x0F", 4));
    const struct {
        const char* name;
        QByteArray block;
    } cases[] = {
        {"empty", QByteArray()},
        {"cut short", good.left(good.size() - 3)},
        {"count beyond the bytes", QByteArray("\xFF\xFF\xFF\x7F", 4) + good.mid(4)},
        {"negative count", QByteArray("\xFF\xFF\xFF\xFF", 4) + good.mid(4)},
        {"unknown type code", unknownCode},
        {"second container cut short", secondCut},
        {"child count beyond the bytes", nestedCount},
    };
    CSlateBase* figure = Figure(0);
    const std::vector<int> ids = Ids(figure);
    for (const auto& c : cases) {
        Doc()->SetModifiedFlag(false);
        frame->statusBar()->clearMessage();
        const int undo = Doc()->m_journal.UndoIndex();
        const int next = Doc()->m_nNextId;
        Offer(c.block);
        ASSERT_TRUE(Enabled(kPaste)) << c.name;
        Run(kPaste);
        EXPECT_EQ(Doc()->GetObjects(), std::vector<CSlateBase*>{figure}) << c.name;
        EXPECT_EQ(Ids(figure), ids) << c.name;
        EXPECT_EQ(Doc()->GetSelection(), std::vector<CSlateBase*>{figure}) << c.name;
        EXPECT_FALSE(Doc()->IsModified()) << c.name;
        EXPECT_EQ(Doc()->m_journal.UndoIndex(), undo) << c.name;
        EXPECT_EQ(Doc()->m_nNextId, next) << c.name;
        EXPECT_TRUE(frame->statusBar()->currentMessage().contains("nothing was pasted")) << c.name;
    }
    // The good block still pastes, and the message goes.
    Offer(good);
    ASSERT_TRUE(Run(kPaste));
    EXPECT_EQ(Doc()->GetObjects().size(), 2u);
    EXPECT_FALSE(frame->statusBar()->currentMessage().contains("nothing was pasted"));
}

TEST_F(ClipboardTest, EnableRulesGesturesAndCutInAnyState)
{
    EXPECT_FALSE(Enabled(kCut));
    EXPECT_FALSE(Enabled(kCopy));
    QGuiApplication::clipboard()->setText(QStringLiteral("text only"));
    EXPECT_FALSE(Enabled(kPaste));
    Road();
    SelectFigure();
    ASSERT_TRUE(Run(kCopy));
    ASSERT_TRUE(Enabled(kCut));
    ASSERT_TRUE(Enabled(kPaste));

    // While the button holds the figure, nothing that changes the drawing runs.
    QTest::mousePress(Client(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    ASSERT_TRUE(CInteraction::IsGestureInProgress(*Doc()));
    for (int id : {kCut, kCopy, kPaste}) {
        EXPECT_FALSE(Enabled(id)) << id;
        EXPECT_FALSE(Run(id)) << id;
    }
    EXPECT_EQ(Doc()->GetObjects().size(), 1u);
    QTest::mouseRelease(Client(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));

    // A tool armed over the selection: Cut still deletes what it copied.
    SelectFigure();
    ASSERT_TRUE(Figure(0)->GetSelectedChildren().empty());
    Run(ID_DRAW_POINT);
    ASSERT_NE(Doc()->m_nState, InteractionState::Selected);
    ASSERT_EQ(Doc()->GetSelection().size(), 1u);
    QGuiApplication::clipboard()->clear();
    const int undo = Doc()->m_journal.UndoIndex();
    ASSERT_TRUE(Run(kCut));
    EXPECT_TRUE(Doc()->GetObjects().empty());
    EXPECT_EQ(Doc()->m_journal.UndoIndex(), undo + 1);
    EXPECT_TRUE(ClipboardHasDrawing());
    ASSERT_TRUE(Run(kUndo));
    EXPECT_EQ(Doc()->GetObjects().size(), 1u);

    // Pasted over an armed tool, the copy is the selection and no tool stays armed.
    Run(ID_DRAW_POINT);
    ASSERT_TRUE(Run(kPaste));
    EXPECT_EQ(Doc()->m_nState, InteractionState::Selected);
    EXPECT_EQ(Doc()->m_nTool, -1);
    frame->UpdateCommandUI();
    EXPECT_FALSE(frame->Action(ID_DRAW_POINT)->isChecked());
}

TEST_F(ClipboardTest, TheOlderKeysRunTheCommandsToo)
{
    const struct {
        QKeyCombination key;
        int id;
    } keys[] = {
        {QKeyCombination(Qt::CTRL, Qt::Key_C), kCopy},       {QKeyCombination(Qt::CTRL, Qt::Key_Insert), kCopy},
        {QKeyCombination(Qt::CTRL, Qt::Key_X), kCut},        {QKeyCombination(Qt::SHIFT, Qt::Key_Delete), kCut},
        {QKeyCombination(Qt::CTRL, Qt::Key_V), kPaste},      {QKeyCombination(Qt::SHIFT, Qt::Key_Insert), kPaste},
    };
    for (const auto& k : keys)
        EXPECT_EQ(frame->CommandForKey(QKeySequence(k.key)), k.id) << QKeySequence(k.key).toString().toStdString();
}

// Two runs of the program: the first copies and hands its clipboard bytes over, the
// second offers exactly those bytes under the private format and pastes. (Each
// offscreen process has a clipboard of its own, so the bytes travel by file.)
TEST(ClipboardBetweenPrograms, ADrawingCopiedInOneRunPastesInAnother)
{
    QTemporaryDir dir;
    const QString copy = WriteBytes(dir.filePath("copy.txt"), QByteArray(kRoad) + R"(click 900 900
click 300 300
command 57634
clipboard formats
clipboard save road.block
)");
    const ProgramRun first = Figura({"--run", copy});
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    EXPECT_EQ(first.out, QByteArray("clipboard \"application/x-qt-windows-mime;value=\\\"SlateObject\\\"\"\n"
                                    "clipboard \"image/svg+xml\"\nclipboard \"image/png\"\n"));

    const QString paste = WriteBytes(dir.filePath("paste.txt"), R"(command 32774
click 700 700
clipboard offer road.block
command 57637
dump
)");
    const ProgramRun second = Figura({"--run", paste});
    ASSERT_EQ(second.status, 0) << second.err.toStdString();
    const QJsonObject drawing = QJsonDocument::fromJson(second.out).object();
    const QJsonArray objects = drawing["objects"].toArray();
    ASSERT_EQ(objects.size(), 2);
    const QJsonObject pasted = objects[1].toObject();
    EXPECT_EQ(pasted["id"].toInt(), 2); // after the point's figure (0) and the point (1)
    EXPECT_EQ(drawing["selection"].toArray(), QJsonArray{2});
    const QJsonArray children = pasted["children"].toArray();
    ASSERT_EQ(children.size(), 6);
    EXPECT_EQ(children[0].toObject()["pos"].toArray(), (QJsonArray{150, 350}));
    // The segment is built on the pasted A and B, not on anything of the copy.
    const QJsonObject segment = children[2].toObject();
    EXPECT_EQ(segment["parents"].toArray(),
              (QJsonArray{children[0].toObject()["id"].toInt(), children[1].toObject()["id"].toInt()}));

    // A damaged block offered the same way pastes nothing and says so.
    QFile block(dir.filePath("road.block"));
    ASSERT_TRUE(block.open(QIODevice::ReadOnly));
    WriteBytes(dir.filePath("bad.block"), block.readAll().chopped(5));
    const QString bad = WriteBytes(dir.filePath("bad.txt"), R"(clipboard offer bad.block
command 57637
status
dump
)");
    const ProgramRun refused = Figura({"--run", bad});
    ASSERT_EQ(refused.status, 0) << refused.err.toStdString();
    EXPECT_TRUE(refused.out.startsWith("status \"The clipboard holds no drawing that can be pasted; nothing was pasted.\"\n"));
    EXPECT_TRUE(refused.out.contains("\"objects\": []"));
}

} // namespace
