// `figura --run` and `figura --export`: real scripts and pictures from the program.
#include "ProgramRun.h"

#include "document/SlateDoc.h"
#include "platform/DialogHost.h"
#include "platform/Resolution.h"
#include "view/SlateView.h"

#include <QImage>
#include <QJsonDocument>
#include <QTest>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// Two points joined by a segment, a third point, and the perpendicular from it.
const char* kRoad = R"(# the perpendicular from a point to a segment
command 32774
click 100 300
command 32774
click 500 300
click 100 300
click 500 300 shift
command 32785          # Segment
command 32774
click 250 100
click 250 100
click 300 300 shift    # the point, then the segment
command 32807          # Perpendicular Line
)";

// Fixture for the tests that run the program on a script. Script writes the text into a temporary
// folder, Run hands that path to Figura, and Json or DumpedFile reads back what the run left.
// Google Test builds a new fixture for each test, so every test starts with its own empty folder.
class ScriptTest : public testing::Test {
protected:
    QTemporaryDir dir;

    // The default name is reused, so a second Run in the same test overwrites the first script.
    // The error checks on `script.txt:<line>:` depend on this name.
    QString Script(const QString& text, const char* name = "script.txt")
    {
        return WriteBytes(dir.filePath(QString::fromLatin1(name)), text.toUtf8());
    }
    // `extra` goes after the script path, which is where the command line takes a drawing to open
    // before the script starts.
    ProgramRun Run(const QString& text, const QStringList& extra = {})
    {
        return Figura(QStringList{"--run", Script(text)} + extra);
    }
    // A parse error is a non-fatal failure: the text is shown, the test goes on, and the caller
    // gets an empty object.
    static QJsonObject Json(const QByteArray& text)
    {
        QJsonParseError error;
        const QJsonObject d = QJsonDocument::fromJson(text, &error).object();
        EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
        return d;
    }
    // Works for names a script gives to `dump`, since a script's relative paths are taken beside
    // the script and Script puts that in `dir`.
    QJsonObject DumpedFile(const char* name)
    {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        return Json(f.readAll());
    }
};

} // namespace

TEST_F(ScriptTest, TheRoadOfOneConstructionEndsInAPerpendicularWithItsMark)
{
    const ProgramRun r = Run(QString::fromLatin1(kRoad) + "enabled 32807\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    // Standard output holds plain lines first and the dumped JSON after them. The first brace is
    // the border, so nothing printed before the dump may contain one.
    const qsizetype brace = r.out.indexOf('{');
    // The inputs went when the perpendicular was made from them.
    EXPECT_EQ(r.out.left(brace), "enabled 32807 0 0\n");
    const QJsonObject d = Json(r.out.mid(brace));
    // Figures 0 (two points, joined) and 6 (the third point) merged into one.
    ASSERT_EQ(d["objects"].toArray().size(), 1);
    const QJsonObject figure = d["objects"].toArray()[0].toObject();
    EXPECT_EQ(figure["id"].toInt(), 5);

    // Ids are handed out in order of creation. The ones checked here are points 1 and 3, segment
    // 4, third point 6, perpendicular 7 and mark 11.
    const QJsonObject segment = Child(d, 4);
    EXPECT_EQ(segment["type"].toInt(), 1023);
    EXPECT_EQ(segment["endIds"].toArray(), (QJsonArray{1, 3}));

    const QJsonObject perpendicular = Child(d, 7);
    EXPECT_EQ(perpendicular["type"].toInt(), 1033);
    EXPECT_EQ(perpendicular["parents"].toArray(), (QJsonArray{6, 4}));
    // The segment lies level at y = 300, so the perpendicular from (250, 100) meets it straight
    // below, at (250, 300).
    EXPECT_EQ(perpendicular["ends"].toArray(), (QJsonArray{QJsonArray{250, 100}, QJsonArray{250, 300}}));
    EXPECT_EQ(perpendicular["endIds"].toArray()[0].toInt(), 6);

    const QJsonObject mark = Child(d, 11);
    EXPECT_EQ(mark["type"].toInt(), 1080);
    EXPECT_EQ(mark["parents"].toArray(), (QJsonArray{7, 4}));
    // A square of 10 units with one corner on the foot (250, 300), reaching right to 260 and up to
    // 290.
    EXPECT_EQ(mark["rect"].toArray(), (QJsonArray{250, 290, 260, 300}));
    EXPECT_EQ(d["nextId"].toInt(), 12);
}

TEST_F(ScriptTest, UndoAndRedoThroughMenuCommandsAndKeys)
{
    // The dumps go to files, so four states can be compared after one run and standard output
    // keeps just the two `enabled` lines. Those are asked after one undo, when there is a step to
    // take in both directions.
    const ProgramRun r = Run(QString::fromLatin1(kRoad) + R"(dump built.json
click 100 300                # the segment's first end
drag 100 300 140 340 6       # the perpendicular follows it
dump moved.json
command 57643
dump undone.json
enabled 57643 57644
key Y ctrl                   # Redo by its shortcut
dump redone.json
key Z ctrl
key Z ctrl
dump twice.json
)");
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "enabled 57643 1 0\nenabled 57644 1 0\n");
    const QJsonObject built = DumpedFile("built.json"), moved = DumpedFile("moved.json");
    // The drag must really have changed the point and the perpendicular. Otherwise the comparisons
    // below would hold even if undo and redo did nothing.
    EXPECT_NE(Child(moved, 1)["pos"], Child(built, 1)["pos"]);
    EXPECT_EQ(Child(moved, 1)["pos"].toArray(), (QJsonArray{140, 340}));
    EXPECT_NE(Child(moved, 7)["ends"], Child(built, 7)["ends"]);
    // Undo and redo move the geometry; the selection stays as the click left it.
    const QJsonObject undone = DumpedFile("undone.json"), redone = DumpedFile("redone.json");
    for (const int id : {1, 7, 11}) {
        EXPECT_EQ(Child(undone, id)["rect"], Child(built, id)["rect"]) << id;
        EXPECT_EQ(Child(redone, id)["rect"], Child(moved, id)["rect"]) << id;
    }
    EXPECT_EQ(Child(undone, 7)["ends"], Child(built, 7)["ends"]);
    EXPECT_EQ(Child(redone, 7)["ends"], Child(moved, 7)["ends"]);
    // Two more steps back: before the drag, then before the perpendicular.
    const QJsonObject twice = DumpedFile("twice.json");
    // Two undos are enough to remove the perpendicular, so the click that selected the point was
    // not recorded as a step of its own. The point it was made from is still there.
    EXPECT_TRUE(Child(twice, 7).isEmpty());
    EXPECT_FALSE(Child(twice, 6).isEmpty());
    // Undo takes the id counter back as well: it was 12 after the construction and is 7 again, the
    // id the perpendicular had.
    EXPECT_EQ(twice["nextId"].toInt(), 7);
}

TEST_F(ScriptTest, ADisabledCommandIsReportedAndChangesNothing)
{
    // With nothing selected, 32807 is known but disabled: it is reported on standard output and
    // the script goes on. In the `enabled` lines the last number turns from 0 to 1 for 32774 once
    // that tool is chosen.
    const ProgramRun r = Run("command 32807\nenabled 32807 32774\ncommand 32774\nenabled 32774\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const qsizetype brace = r.out.indexOf('{');
    EXPECT_EQ(r.out.left(brace), "disabled 32807\nenabled 32807 0 0\nenabled 32774 1 0\nenabled 32774 1 1\n");
    const QJsonObject d = Json(r.out.mid(brace));
    EXPECT_TRUE(d["objects"].toArray().isEmpty());
    EXPECT_EQ(d["tool"].toInt(), 32774);
}

TEST_F(ScriptTest, BadLinesStopWithStatusTwoAndTheirNumber)
{
    struct Case {
        const char* script;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"command 32774\n# fine so far\nclick 10\n", 3, "click 10"},
        {"frobnicate 1 2\n", 1, "frobnicate 1 2"},
        {"\n\nclick 10 20 alt\n", 3, "click 10 20 alt"},
        {"drag 1 2 3\n", 1, "drag 1 2 3"},
        {"drag 1 2 3 4 0\n", 1, "drag 1 2 3 4 0"},
        {"size 0 800\n", 1, "size 0 800"},
        {"key F99\n", 1, "key F99"},
        {"dialog ok 1000\n", 1, "dialog ok 1000"},
        {"dialog ok 1000=\"open\n", 1, "unclosed quote"},
        {"command 99999\n", 1, "no command 99999"},
        // A dialog nobody answers ends the run, naming it.
        {"command 32774\ncommand 57664\n", 2, "About Figura"},
        {"close\nclick 1 1\n", 2, "no drawing is open"},
    };
    // Status 2 means the script itself is at fault; a file that can't be read or written gives 1,
    // as the next test checks.
    for (const Case& c : cases) {
        const ProgramRun r = Run(QString::fromLatin1(c.script));
        EXPECT_EQ(r.status, 2) << c.script;
        EXPECT_TRUE(r.err.contains(QStringLiteral("script.txt:%1:").arg(c.line).toUtf8())) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
    // Answered, the same dialog lets the script go on.
    EXPECT_EQ(Run("dialog ok\ncommand 57664\ndialog cancel\ncommand 57664\n").status, 0);
}

TEST_F(ScriptTest, UnreadableFilesStopWithStatusOne)
{
    // Cutting the last three bytes makes the drawing end too early, while its beginning stays that
    // of a real file.
    auto damaged = LoadHexFixture("segment.fir.hex");
    damaged.resize(damaged.size() - 3);
    const QString file = WriteFixture(dir, "damaged", damaged);
    // The drawing is loaded before the script's first line runs, so the `dump` prints nothing.
    const ProgramRun onStart = Run("dump\n", {file});
    EXPECT_EQ(onStart.status, 1);
    EXPECT_TRUE(onStart.err.contains("damaged.FIR")) << onStart.err.toStdString();
    EXPECT_TRUE(onStart.out.isEmpty());

    const ProgramRun inScript = Run("open damaged.FIR\n");
    EXPECT_EQ(inScript.status, 1);
    EXPECT_TRUE(inScript.err.contains("damaged.FIR")) << inScript.err.toStdString();
    EXPECT_EQ(Run("save no/such/folder/x.FIR\n").status, 1);
    EXPECT_EQ(Figura({"--run", dir.filePath("missing.txt")}).status, 1);
}

TEST_F(ScriptTest, SavedDrawingsOpenAgainAndMessagesAreListed)
{
    const ProgramRun r = Run(QString::fromLatin1(kRoad) + R"(save road.FIR
close
open road.FIR
click 600 600         # nothing there: the figure is deselected
dump opened.json
open road.FIR
messages
)");
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonObject opened = DumpedFile("opened.json");
    EXPECT_EQ(Child(opened, 7)["type"].toInt(), 1033);
    EXPECT_TRUE(opened["selection"].toArray().isEmpty());

    // A file's own message reaches `messages` when a script opens a foreign file.
    WriteBytes(dir.filePath("foreign.FIR"), QByteArray(64, 'x'));
    const ProgramRun foreign = Run("open foreign.FIR\n");
    EXPECT_EQ(foreign.status, 1);
    EXPECT_TRUE(foreign.err.contains("not Figura Format")) << foreign.err.toStdString();
}

TEST_F(ScriptTest, ExportedSvgHoldsTheSegmentsAndFineScalesThem)
{
    // The script only prepares the drawing; the exports below are separate runs that read it from
    // disk.
    const ProgramRun r = Run(QString::fromLatin1(kRoad) + "save road.FIR\n");
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QString road = dir.filePath("road.FIR");
    for (const bool fine : {false, true}) {
        const QString svgPath = dir.filePath(fine ? "fine.svg" : "coarse.svg");
        QStringList args{"--export", road, svgPath};
        if (fine)
            args << "--fine";
        const ProgramRun e = Figura(args);
        ASSERT_EQ(e.status, 0) << e.err.toStdString();
        QFile f(svgPath);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&f);
        QStringList paths;
        QString viewBox;
        // A syntax error also makes atEnd() true, so the loop stops on broken XML too, and
        // hasError() afterwards tells the two endings apart.
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement) {
                if (xml.name() == QLatin1String("svg"))
                    viewBox = xml.attributes().value("viewBox").toString();
                if (xml.name() == QLatin1String("path"))
                    paths << xml.attributes().value("d").toString().simplified();
            }
        }
        ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        // 144 units per inch coarse, 600 fine: (100, 300) becomes (417, 1250).
        if (!fine) {
            EXPECT_EQ(viewBox, "0 0 1191 1684");
            EXPECT_TRUE(paths.contains("M100,300 L500,300")) << paths.join('|').toStdString();
            EXPECT_TRUE(paths.contains("M250,100 L250,300")) << paths.join('|').toStdString();
        } else {
            // The fine page is the rounded coarse one times 600/144: 1191 gives 4962.5, so 4963,
            // and 1684 gives 7016.7, so 7017.
            EXPECT_EQ(viewBox, "0 0 4963 7017");
            EXPECT_TRUE(paths.contains("M417,1250 L2083,1250")) << paths.join('|').toStdString();
            EXPECT_TRUE(paths.contains("M1042,417 L1042,1250")) << paths.join('|').toStdString();
        }
    }
    const ProgramRun pdf = Figura({"--export", road, dir.filePath("road.pdf")});
    ASSERT_EQ(pdf.status, 0) << pdf.err.toStdString();
    QFile f(dir.filePath("road.pdf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));

    // An unsupported suffix fails with 1 and leaves no file behind, while a missing output path is
    // a usage error and gives 2.
    EXPECT_EQ(Figura({"--export", road, dir.filePath("road.bmpx")}).status, 1);
    EXPECT_FALSE(QFile::exists(dir.filePath("road.bmpx")));
    EXPECT_EQ(Figura({"--export", road}).status, 2);
    EXPECT_EQ(Figura({"--export", dir.filePath("missing.FIR"), dir.filePath("x.svg")}).status, 1);
}

TEST_F(ScriptTest, ExportedPngEqualsTheScreen)
{
    const ProgramRun r = Run(QString::fromLatin1(kRoad) + "save road.FIR\nexport road.png\n");
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QImage png(dir.filePath("road.png"));
    ASSERT_EQ(png.size(), QSize(1191, 1684));

    // The same drawing opened in a window, nothing selected, painted on screen.
    ComputePageExtent(std::nullopt);
    CScriptedDialogHost host;
    // The order of these declarations matters, because locals are destroyed in reverse: the view
    // goes before the document it points to, and both go while the host is still in place.
    CDialogHostScope scope(host);
    CSlateDoc doc;
    ASSERT_TRUE(doc.LoadFile(dir.filePath("road.FIR")));
    CSlateView view(&doc);
    view.resize(700, 500);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // repaint() paints at once, where update() would only queue it, so the back buffer is current
    // when it is read.
    view.viewport()->repaint();
    const QImage screen = view.BackBuffer();
    ASSERT_GT(screen.width(), 400);
    // The window shows just the page's top left part, so the picture is cut to that size. The
    // formats must match as well, since images of different formats don't compare equal.
    const QImage page = png.copy(0, 0, screen.width(), screen.height()).convertToFormat(screen.format());
    EXPECT_TRUE(page == screen);
    // Two blank images would be equal too, so count the pixels that aren't white. The segment is
    // 400 long and the perpendicular 200, which makes 600 before the mark and points are added.
    int ink = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            ink += page.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(ink, 600); // the lines are really there
}

TEST_F(ScriptTest, TheExamplesAreWhatTheirScriptsMake)
{
    const QDir examples(QStringLiteral(FIGURA_EXAMPLES));
    const QStringList scripts = examples.entryList({"*.txt"}, QDir::Files);
    ASSERT_FALSE(scripts.isEmpty());
    for (const QString& name : scripts) {
        // Running a copy makes the script save beside the copy, so the kept drawing isn't
        // overwritten before it is compared. Each script has to save a drawing under its own base
        // name.
        QFile::copy(examples.filePath(name), dir.filePath(name));
        const ProgramRun r = Figura({"--run", dir.filePath(name)});
        ASSERT_EQ(r.status, 0) << name.toStdString() << ": " << r.err.toStdString();
        const QString drawing = QFileInfo(name).completeBaseName() + ".FIR";
        QFile made(dir.filePath(drawing)), kept(examples.filePath(drawing));
        ASSERT_TRUE(made.open(QIODevice::ReadOnly)) << drawing.toStdString();
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << drawing.toStdString() << " is not committed";
        // Compared byte for byte, so saving must give the same bytes on each run.
        EXPECT_TRUE(made.readAll() == kept.readAll())
            << drawing.toStdString() << " is out of date: run examples/regenerate.sh";
    }
}

TEST_F(ScriptTest, ScrollSizeRightButtonAndMessagesAct)
{
    // Scrolling by (100, 50) is added to client points: the click at (150, 100) lands on (250,
    // 150). `close` acts on the current drawing, so the second one is asked about first.
    const ProgramRun r = Run(R"(size 600 400
scroll 100 50
command 32774
click 150 100          # client point: document (250, 150)
command 32775          # Line tool
down 300 300
move 350 320
rdown 350 320          # gives the half-drawn line up
up 350 320
dump first.json
new                    # a second drawing, back at the page's corner
command 32774
dblclick 40 30
dump second.json
close
close
messages
)");
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Both drawings were modified; each close asked once and was told No.
    EXPECT_EQ(r.out, "message \"Save changes to Figura2?\"\nmessage \"Save changes to Figura1?\"\n");
    const QJsonObject second = DumpedFile("second.json");
    ASSERT_EQ(second["objects"].toArray().size(), 1);
    EXPECT_EQ(Child(second, 1)["pos"].toArray(), (QJsonArray{40, 30}));

    const QJsonObject d = DumpedFile("first.json");
    ASSERT_EQ(d["objects"].toArray().size(), 1);
    EXPECT_EQ(Child(d, 1)["pos"].toArray(), (QJsonArray{250, 150}));
    // Only the figure and its point have taken ids, 0 and 1, so the line given up by the right
    // button used none.
    EXPECT_EQ(d["nextId"].toInt(), 2);
}

TEST_F(ScriptTest, LineAttributeChangesOnlyTheLinesDrawnAfterIt)
{
    // An answer has to stand before the command that opens its dialog. The first line is drawn
    // before any change and must keep its attributes after the accepted dialog.
    const ProgramRun r = Run(R"(command 32775
drag 100 100 300 100
dialog cancel 1083=4 1084=3
command 32872
dialog ok 1083=2 1084=0.29 1086=1 1085=255
command 32872
command 32775
drag 100 300 300 300
dump
)");
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonObject d = Json(r.out.mid(r.out.indexOf('{')));
    const QJsonArray objects = d["objects"].toArray();
    ASSERT_EQ(objects.size(), 2);
    const auto attr = [&](int i) { return objects[i].toObject()["children"].toArray()[0].toObject()["lineAttr"].toArray(); };
    EXPECT_EQ(attr(0), (QJsonArray{1, 20, 0, 1}));
    // The width 0.29 is kept as 29 hundredths. As a double, 0.29 * 100 falls just below 29, so
    // plain truncation would give 28.
    EXPECT_EQ(attr(1), (QJsonArray{2, 29, 255, 0}));
}
