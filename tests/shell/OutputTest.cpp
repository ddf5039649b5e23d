// What leaves the window: enhanced metafiles read back record by record, Save as
// EMF with its Effect choice, the printed page on Qt's PDF printer, and the print
// preview, which must leave the window's drawing as it was.
#include "EmfReader.h"
#include "ProgramRun.h"
#include "TestDisk.h"
#include "TestSupport.h"

#include "core/SlateBase.h"
#include "document/SlateDoc.h"
#include "platform/DialogHost.h"
#include "platform/EmfDevice.h"
#include "platform/Resolution.h"
#include "shell/Export.h"
#include "shell/MainFrame.h"
#include "shell/Print.h"
#include "shell/QtDialogHost.h"
#include "shell/ShellIds.h"
#include "view/SlateView.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include "ModalDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <set>

namespace {

using namespace emf;

// A file that cannot be opened reads as empty bytes, just as an empty file does, so a caller that
// cares has to check the content, as the PDF test does with "%PDF".
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The header's promises checked against the records and the page: the size and
// count of the whole, an end record last, bounds and frame describing `picture`
// (device pixels, inclusive) at `res`, every handle selected made before.
void CheckMetafile(const QByteArray& bytes, const std::vector<EmfRecord>& records, const QRect& picture, int res)
{
    // An ASSERT here leaves only this helper, not the test that called it. Callers that index into
    // `records` afterwards need their own check of the count.
    ASSERT_GE(records.size(), 2u);
    const EmfRecord& head = records.front();
    ASSERT_EQ(head.type, EMR_HEADER);
    // Checked before the fixed offsets below are read. Offsets count from the start of the record,
    // whose first eight bytes are its type and its size, so the header's own fields begin at 8.
    ASSERT_GE(head.bytes.size(), kHeaderSize);
    EXPECT_EQ(quint32(head.Int(40)), kSignature);
    EXPECT_EQ(head.Int(44), 0x10000);
    EXPECT_EQ(head.Int(48), bytes.size());
    EXPECT_EQ(head.Int(52), int(records.size()));
    const EmfRecord& last = records.back();
    EXPECT_EQ(last.type, EMR_EOF);
    // Without palette entries an end record is 20 bytes long and repeats its own size in its last
    // four, hence 20 again at offset 16.
    EXPECT_EQ(last.bytes.size(), 20);
    EXPECT_EQ(last.Int(16), 20);

    EXPECT_EQ(head.Rect(8), picture);
    // Pixels to hundredths of a millimetre, 2540 to the inch. At 144 dpi a width of 1191 pixels
    // gives 21007.9, rounded to 21008.
    const auto hmm = [res](int px) { return int(std::lround(px * 2540.0 / res)); };
    // The far edges are inclusive, so the pixel after the last one is converted and one unit taken
    // off again: right 1190 at 144 dpi becomes 21008 - 1 = 21007. An empty picture ending at -1
    // gives 0 - 1 = -1 and so stays empty in the frame as well.
    EXPECT_EQ(head.Rect(24), QRect(QPoint(hmm(picture.left()), hmm(picture.top())),
                                   QPoint(hmm(picture.right() + 1) - 1, hmm(picture.bottom() + 1) - 1)));
    // The reference device: its pixels per 25.4 mm are the resolution, exactly.
    EXPECT_EQ(std::int64_t(head.Int(72)) * 254, std::int64_t(head.Int(80)) * 10 * res);
    // Pixels / (mm / 25.4) = res, multiplied out so that it can be compared in whole numbers: at
    // 144 dpi, 1440 pixels go with 254 mm, and 1440 * 254 = 254 * 10 * 144. The factors are
    // widened first so that the products cannot overflow an int.
    EXPECT_EQ(std::int64_t(head.Int(76)) * 254, std::int64_t(head.Int(84)) * 10 * res);

    // The handle count is a 16-bit field, so it is not read with Int(). It includes slot 0, which
    // belongs to the metafile itself; that is why a created handle must be above 0 and below the
    // count.
    const int handles = qFromLittleEndian<quint16>(head.bytes.constData() + 56);
    std::set<int> made;
    for (const EmfRecord& r : records) {
        if (r.type == EMR_EXTCREATEPEN || r.type == EMR_CREATEBRUSHINDIRECT || r.type == EMR_EXTCREATEFONTINDIRECTW) {
            EXPECT_GT(r.Int(8), 0);
            EXPECT_LT(r.Int(8), handles);
            made.insert(r.Int(8));
        } else if (r.type == EMR_SELECTOBJECT && r.Int(8) >= 0) {
            // Stock objects have the top bit set and read as negative numbers. They are never
            // created in the file, so the condition above leaves them out.
            EXPECT_TRUE(made.count(r.Int(8))) << "handle " << r.Int(8) << " selected before it was made";
        } else if (r.type == EMR_DELETEOBJECT) {
            // Forgetting the handle makes a later selection of a deleted object fail, while the
            // same number may be created again.
            made.erase(r.Int(8));
        }
    }
}

// A test drawing as a file in the folder.
QString Fixture(QTemporaryDir& dir, const char* name)
{
    // The joined name is a temporary that lives until the end of this statement, long enough for
    // WriteFixture to use the pointer during the call.
    return WriteFixture(dir, (QByteArray(name) + ".fir.hex").constData());
}

// The scripted host, except that dialogs without fields (print, preview) are the
// real ones, driven by `during` while they are up.
class CRealDialogsHost : public CScriptedDialogHost {
public:
    // Handed to the driver when a dialog opens, so a test sets it before it runs the command and
    // may replace it between two commands.
    std::function<void(QWidget*)> during;
    int RunDialog(const QString& title, const std::function<int()>& show) override
    {
        titles.push_back(title);
        // show() does not return until the dialog is closed, so the driver has to exist before the
        // call. It stays alive until the result is handed back.
        Driver driver({during});
        return show();
    }
    // In the order the dialogs were opened. The tests compare the whole list, so a second,
    // unexpected dialog fails them too.
    std::vector<QString> titles;
};

// The content streams of a PDF, inflated.
QByteArray PdfContent(const QByteArray& pdf)
{
    // Works on the raw text of the file without following its object table: find "stream", take
    // the bytes up to "endstream", and look back to the nearest "<<" for how they are packed. A
    // stream without an end stops the search and keeps what was gathered so far.
    QByteArray all;
    qsizetype at = 0;
    for (;;) {
        const qsizetype begin = pdf.indexOf("stream\n", at);
        if (begin < 0)
            break;
        const qsizetype data = begin + 7;
        const qsizetype end = pdf.indexOf("endstream", data);
        if (end < 0)
            break;
        const qsizetype dict = pdf.lastIndexOf("<<", begin);
        const QByteArray head = pdf.mid(dict, begin - dict);
        QByteArray body = pdf.mid(data, end - data);
        if (head.contains("/FlateDecode")) {
            // qUncompress expects four bytes with the unpacked length, high byte first, in front
            // of the zlib data. A PDF stream has none, so an expected length of 1 MiB is put
            // there.
            QByteArray sized(4, '\0');
            qToBigEndian(quint32(1 << 20), sized.data());
            body = qUncompress(sized + body);
        }
        // Streams whose dictionary names a subtype, such as images, are left out, because their
        // bytes could look like drawing operators to the searches made later.
        if (!head.contains("/Subtype") && !head.contains("/Image"))
            all += body + '\n';
        // Nine is the length of "endstream". Stepping over the word matters, since "endstream\n"
        // itself contains the "stream\n" looked for and would be taken as the start of another
        // stream.
        at = end + 9;
    }
    return all;
}

} // namespace

// ---- Metafiles ----------------------------------------------------------------------

TEST(Metafile, ExportedPageKeepsTheScreensGeometryCoarseAndThePrintersFine)
{
    QTemporaryDir dir;
    const QString drawing = Fixture(dir, "segment"); // (100, 100) to (300, 100)
    for (const bool fine : {false, true}) {
        const QString out = dir.filePath(fine ? "fine.emf" : "coarse.emf");
        QStringList args{"--export", drawing, out};
        if (fine)
            args << "--fine";
        const ProgramRun r = Figura(args);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const QByteArray bytes = ReadAll(out);
        const auto records = ReadEmf(bytes);
        // No default printer here: fine is 600 dpi; A4 is 1191 x 1684 units.
        const int res = fine ? 600 : 144;
        // At 600 dpi the height is 1684 * 600 / 144 = 7016.7, so 7017 pixels; at 144 dpi units and
        // pixels are the same.
        const QRect page(0, 0, MulDivRound(1191, res, 144), MulDivRound(1684, res, 144));
        CheckMetafile(bytes, records, page, res);
        // The fixture's units scaled by 600 / 144: 100 becomes 416.7, rounded to 417, and 300
        // becomes exactly 1250.
        const std::vector<QPoint> segment = fine ? std::vector<QPoint>{QPoint(417, 417), QPoint(1250, 417)}
                                                 : std::vector<QPoint>{QPoint(100, 100), QPoint(300, 100)};
        EXPECT_TRUE(HasOutline(records, segment));
        // Drawing starts in device pixels with transparent text backgrounds.
        ASSERT_GE(records.size(), 3u);
        EXPECT_EQ(records[1].type, EMR_SETMAPMODE);
        EXPECT_EQ(records[1].Int(8), 1);
        // Every drawing record lies on the page.
        for (const EmfRecord& r : records)
            if (r.type == EMR_POLYLINE || r.type == EMR_POLYPOLYLINE || r.type == EMR_POLYGON || r.type == EMR_POLYPOLYGON) {
                // These four record types carry their bounding rectangle directly after type and
                // size, which is why one offset serves them all.
                EXPECT_TRUE(page.contains(r.Rect(8))) << r.type;
            }
    }
}

TEST(Metafile, PictureOfSelectedObjectsIsFramedByThemAndCarriesNoMarks)
{
    QTemporaryDir dir;
    CSlateDoc doc;
    ASSERT_TRUE(doc.LoadFile(Fixture(dir, "segment"), nullptr));
    {
        CActiveDocScope active(&doc);
        doc.ClickSelect(0, 200, 100);
    }
    ASSERT_EQ(doc.GetSelection().size(), 1u);
    // A window is active: its marks must neither reach the picture nor be disturbed.
    ImageView window(400, 300);
    // The active view is state shared by the whole process. It is set so that the export has
    // something to disturb, and compared afterwards both as a pointer and pixel by pixel.
    SetActiveView(&window);
    const QImage before = window.image.copy();
    const QByteArray bytes = MetafileBytes(doc.GetSelection(), 600, false, QStringLiteral("segment"));
    EXPECT_EQ(GetActiveView(), &window);
    // `window` is a local, so the shared pointer must be cleared before the test ends, or it would
    // point at a destroyed view.
    SetActiveView(nullptr);
    EXPECT_EQ(window.image, before);
    // The picture was made at 600 dpi, but the resolution for drawing on screen has to be back at
    // 144 once the bytes are returned.
    EXPECT_EQ(GetDrawingResolution(), 144);

    const auto records = ReadEmf(bytes);
    ASSERT_FALSE(records.empty());
    const QRect bounds = records.front().Rect(8);
    // The bounds passed in are the header's own, so here the frame, the counts and the handles are
    // what is really tested. The limits below judge the bounds themselves.
    CheckMetafile(bytes, records, bounds, 600);
    // The segment and its end points at 600 dpi, nothing more.
    EXPECT_TRUE(HasOutline(records, {QPoint(417, 417), QPoint(1250, 417)}));
    EXPECT_LE(bounds.left(), 417);
    EXPECT_GE(bounds.right(), 1250);
    // From 417 to 1250 the segment covers 834 pixels, so a width under 900 leaves at most 65 for
    // the pen and the end points. A frame the size of the page would be far over it.
    EXPECT_LT(bounds.width(), 900);
    EXPECT_LT(bounds.height(), 100);
    for (const EmfRecord& r : records)
        if (r.type == EMR_CREATEBRUSHINDIRECT) {
            EXPECT_NE(r.Int(12), 2) << "a hatched brush: a selection mark";
        }

    // Nothing selected, nothing drawn: an empty picture still reads back whole.
    const QByteArray empty = MetafileBytes({}, 600, false, QString());
    const auto none = ReadEmf(empty);
    // With inclusive corners, a rectangle from (0, 0) to (-1, -1) has no width and no height.
    // Header and end record must still be there and agree.
    CheckMetafile(empty, none, QRect(QPoint(0, 0), QPoint(-1, -1)), 600);
}

TEST(Metafile, TextMarksBecomeFontsAndTextRecords)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("mark.emf");
    // A point and the mark "AB" turned 90 degrees, bold and italic.
    const ProgramRun r = Figura({"--export", Fixture(dir, "mark_turned"), out});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const auto records = ReadEmf(ReadAll(out));
    // The first font and the first text record are kept, and both must be found before either is
    // dereferenced.
    std::optional<EmfRecord> font, text;
    for (const EmfRecord& rec : records) {
        if (rec.type == EMR_EXTCREATEFONTINDIRECTW && !font)
            font = rec;
        if (rec.type == EMR_EXTTEXTOUTW && !text)
            text = rec;
    }
    ASSERT_TRUE(font && text);
    EXPECT_LT(font->Int(12), 0);     // a character height
    // Escapement is counted in tenths of a degree, so 90 degrees are 900.
    EXPECT_EQ(font->Int(20), 900);   // escapement: a quarter turn counter-clockwise
    EXPECT_EQ(font->Int(28), 700);   // bold
    // Italic is a single byte in the font description, unlike the four-byte height, angle and
    // weight before it.
    EXPECT_EQ(font->bytes[32], 1);   // italic
    EXPECT_EQ(text->Int(44), 2);     // two characters
    const int offString = text->Int(48);
    // The offset counts from the start of the record. The length is given as two characters, so
    // nothing relies on a closing zero.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(text->bytes.constData() + offString), 2),
              QStringLiteral("AB"));
    const int offDx = text->Int(72);
    // Two characters need two advances of four bytes each, and these eight bytes must lie inside
    // the record before the first is read.
    ASSERT_LE(offDx + 8, text->bytes.size());
    EXPECT_GT(text->Int(offDx), 0);
}

// A coordinate system clips its axes and curves while it draws; the clip ends with
// it. Drawn after one: an ellipse, a point and a second system.
TEST(Metafile, WhatIsDrawnAfterACoordinateSystemIsNotClippedByIt)
{
    QTemporaryDir dir;
    // The first system is dragged from 60 to 460, and what follows is placed beyond its right
    // edge. If its clip were still in force, none of the later objects would show.
    const QString script = WriteBytes(dir.filePath("s.txt"),
                                      "command 32842\ndrag 60 60 460 460\n"
                                      "command 32827\ndrag 600 100 900 300\n"
                                      "command 32774\nclick 700 500\n"
                                      "command 32842\ndrag 500 560 900 860\n"
                                      "save " + dir.filePath("d.FIR").toUtf8() + "\n");
    const ProgramRun r = Figura({"--run", script});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    CSlateDoc doc;
    ASSERT_TRUE(doc.LoadFile(dir.filePath("d.FIR"), nullptr));
    ASSERT_EQ(doc.GetObjects().size(), 4u);

    // The picture: ink on the ellipse's outline and on the second system's axes.
    QImage image(1191, 1684, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        RenderDrawing(doc, &p, 144);
    }
    // Counts the dark pixels inside a rectangle. The limits are cut to the image because an
    // object's rectangle may reach past its edge, where pixel() must not be asked.
    const auto inkIn = [&](const CRect& rc) {
        int n = 0;
        for (int y = std::max(0, rc.top); y < std::min(image.height(), rc.bottom); ++y)
            for (int x = std::max(0, rc.left); x < std::min(image.width(), rc.right); ++x)
                n += qGray(image.pixel(x, y)) < 128;
        return n;
    };
    // Starts at 1, since object 0 is the first coordinate system, whose clip the others have to
    // escape.
    for (std::size_t i = 1; i < doc.GetObjects().size(); ++i)
        EXPECT_GT(inkIn(doc.GetObjects()[i]->GetInvalidRect()), 6) << "object " << i;

    // The metafile: each of them writes records that lie inside the clip in force.
    const auto records = ReadEmf(MetafileBytes(doc.GetObjects(), 144, true, QString()));
    std::vector<QRect> visible;
    bool clipped = false;
    QRect clip;
    for (const EmfRecord& rec : records) {
        if (rec.type == EMR_EXTSELECTCLIPRGN) {
            // Replays the clip as a player would. A region of zero bytes removes the clip;
            // otherwise the region's bounds start at offset 32, and their right and bottom edges
            // are exclusive, hence the -1 for QRect.
            clipped = rec.Int(8) != 0;
            if (clipped)
                clip = QRect(QPoint(rec.Int(32), rec.Int(36)), QPoint(rec.Int(40) - 1, rec.Int(44) - 1));
        } else if (rec.type == EMR_ELLIPSE || rec.type == EMR_POLYLINE || rec.type == EMR_POLYPOLYLINE
                   || rec.type == EMR_POLYGON) {
            // A record wholly outside the clip would draw nothing, so it does not count as visible
            // even though it is in the file.
            if (!clipped || clip.intersects(rec.Rect(8)))
                visible.push_back(rec.Rect(8));
        }
    }
    for (std::size_t i = 1; i < doc.GetObjects().size(); ++i) {
        const CRect rc = doc.GetObjects()[i]->GetInvalidRect();
        const QRect inv(QPoint(rc.left, rc.top), QPoint(rc.right, rc.bottom));
        // Records do not say which object wrote them. One that fits inside an object's rectangle
        // is taken as that object's.
        EXPECT_TRUE(std::any_of(visible.begin(), visible.end(), [&](const QRect& v) { return inv.contains(v); }))
            << "object " << i << " has no visible record";
    }
}

TEST(Metafile, AnOutputThatCannotBeWrittenIsReportedAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString drawing = Fixture(dir, "segment");
    // An ordinary file used as a folder in the path, and below it a folder that already has the
    // output's name: two ways for writing to fail that do not depend on the user's rights.
    WriteBytes(dir.filePath("plain"), "not a folder");
    QDir(dir.path()).mkdir("taken.emf");
    // Hidden entries are listed too, so a temporary file left behind by a failed export would show
    // up in the comparison at the end.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& target : {dir.filePath("plain/x.emf"), dir.filePath("taken.emf"), dir.filePath("plain/x.svg")}) {
        const ProgramRun r = Figura({"--export", drawing, target});
        EXPECT_EQ(r.status, 1) << target.toStdString();
        EXPECT_TRUE(r.err.contains(QFileInfo(target).fileName().toUtf8())) << r.err.toStdString();
    }
    EXPECT_TRUE(QFileInfo(dir.filePath("taken.emf")).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
}

// ---- Save as EMF ----------------------------------------------------------------------

TEST(SaveAsEmf, ScriptsAnswerTheDialogAndTheEffectIsRememberedUntilExit)
{
    QTemporaryDir dir;
    const QString drawing = Fixture(dir, "segment");
    WriteBytes(dir.filePath("plain"), "not a folder");
    // Each "dialog" line answers the Save command that follows it. The third answer names no
    // Effect and must come out fine because the second chose 5003. The last command has no answer
    // left.
    const QString script = WriteBytes(dir.filePath("emf.txt"), R"(dialog ok file=coarse.emf
command 32916
dialog ok 5003=1 file=fine
command 32916
dialog ok file=again.emf
command 32916
dialog cancel
command 32916
dialog ok 5002=1 file=plain/lost.emf
command 32916
messages
command 32916
)");
    const ProgramRun r = Figura({"--run", script, drawing});
    // The last Save as EMF found no answer: the script stops there, naming the dialog.
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("Save As Windows Enhanced Metafile")) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("message \"A part of the path is not a folder: " + dir.filePath("plain/lost.emf").toUtf8()
                               + " was not saved\""))
        << r.out.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("plain/lost.emf")));

    const auto coarse = ReadEmf(ReadAll(dir.filePath("coarse.emf")));
    EXPECT_TRUE(HasOutline(coarse, {QPoint(100, 100), QPoint(300, 100)}));
    // A name without a type gets the metafile's; the choice of Fine stays.
    for (const char* name : {"fine.EMF", "again.emf"}) {
        const auto fine = ReadEmf(ReadAll(dir.filePath(name)));
        EXPECT_TRUE(HasOutline(fine, {QPoint(417, 417), QPoint(1250, 417)})) << name;
    }
}

TEST(SaveAsEmf, TheWindowsDialogOffersTheEffectAndTakesAClickAtOnce)
{
    // The quality is kept for the whole process, so it is set to coarse here and again at the end;
    // otherwise the result would depend on which tests ran before, and later ones would inherit
    // Fine.
    SetMetafileQuality(0);
    QTemporaryDir dir;
    CExportEffectPage page;
    CSaveDialogData data;
    data.title = QStringLiteral("Save As Windows Enhanced Metafile");
    for (const ExportFileType& t : ExportFileTypes())
        data.types.push_back({QString::fromLatin1(t.text), QString::fromLatin1(t.pattern), QString::fromLatin1(t.suffix)});
    data.initial = dir.filePath("drawing.EMF");
    data.extra = &page;
    CQtDialogHost host;

    // Coarse is checked at first; Fine clicked counts even when the dialog is cancelled.
    bool coarseChecked = false;
    int qualityAfterClick = -1;
    QStringList filters;
    Driver cancel({[&](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        auto* coarse = w->findChild<QRadioButton*>("control5002");
        auto* fine = w->findChild<QRadioButton*>("control5003");
        if (dlg && coarse && fine) {
            coarseChecked = coarse->isChecked() && !fine->isChecked();
            fine->click();
            // Read while the dialog is still open, which shows that the click itself changes the
            // setting and not the closing of the dialog.
            qualityAfterClick = GetMetafileQuality();
            filters = dlg->nameFilters();
            EXPECT_EQ(dlg->windowTitle(), data.title);
        }
        // Outside the condition on purpose: if a control is not found, the dialog must still be
        // closed, or the test would hang in it. The checks after the call then report the failure.
        static_cast<QDialog*>(w)->reject();
    }});
    EXPECT_EQ(host.RunSaveDialog(data), IDCANCEL);
    EXPECT_TRUE(coarseChecked);
    EXPECT_EQ(qualityAfterClick, 1);
    EXPECT_EQ(GetMetafileQuality(), 1);
    ASSERT_EQ(filters.size(), 3);
    EXPECT_TRUE(filters[0].startsWith("Enhanced Metafile(*.EMF;)")) << filters[0].toStdString();

    // Opened again, Fine is the one checked; a name typed without a type gets ".EMF".
    bool fineChecked = false;
    Driver save({[&](QWidget* w) {
        auto* fine = w->findChild<QRadioButton*>("control5003");
        fineChecked = fine && fine->isChecked();
        if (auto* dlg = qobject_cast<QFileDialog*>(w)) {
            // This is the object name of the line edit in Qt's own file dialog; a native dialog
            // would have no such child.
            if (auto* name = dlg->findChild<QLineEdit*>("fileNameEdit"))
                name->setText(QStringLiteral("picture"));
            // QFileDialog makes accept() protected, so it is called through QDialog. Being
            // virtual, it still runs the file dialog's version.
            static_cast<QDialog*>(dlg)->accept();
        }
    }});
    EXPECT_EQ(host.RunSaveDialog(data), IDOK);
    EXPECT_TRUE(fineChecked);
    EXPECT_EQ(QFileInfo(data.path).fileName(), QStringLiteral("picture.EMF"));
    SetMetafileQuality(0);
}

// ---- Printing -------------------------------------------------------------------------

class PrintTest : public testing::Test {
protected:
    PrintTest()
    {
        ComputePageExtent(std::nullopt);
        frame.resize(1000, 800);
        frame.show();
    }
    // The segment fixture in a window, with its figure selected.
    CSlateDoc* OpenSelected()
    {
        // A failure is returned as null, because ASSERT cannot be used in a function that returns
        // a value. Callers assert on the result instead.
        CChildFrame* child = frame.OpenFile(Fixture(dir, "segment"));
        if (!child)
            return nullptr;
        CSlateDoc* doc = child->GetDocument();
        {
            CActiveDocScope active(doc);
            doc->ClickSelect(0, 200, 100);
            doc->UpdateAllViews();
        }
        // The window has to be on screen and the event loop given a moment to paint before a test
        // looks at its pixels.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
        QTest::qWait(20);
        return doc;
    }
    // The order of these members matters. The host is in place before the frame is built, and as
    // members are destroyed in reverse, the frame goes first, then the scope, then the host it
    // refers to.
    QTemporaryDir dir;
    CRealDialogsHost host;
    CDialogHostScope scope{host};
    CMainFrame frame;
};

TEST_F(PrintTest, APrintOnQtsPdfPrinterIsOnePageAtTrueSizeWithoutMarks)
{
    CSlateDoc* doc = OpenSelected();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetSelection().size(), 1u);
    // A reference to the frame's own printer: the format and file name set here are the ones the
    // Print command will use.
    QPrinter& printer = frame.Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdfPath = dir.filePath("printed.pdf");
    printer.setOutputFileName(pdfPath);
    // The print dialog is answered OK at once.
    host.during = [](QWidget* w) { static_cast<QDialog*>(w)->accept(); };
    ASSERT_TRUE(frame.RunCommand(ID_FILE_PRINT));
    EXPECT_EQ(host.titles, std::vector<QString>{QStringLiteral("Print")});
    EXPECT_EQ(GetDrawingResolution(), 144);

    const QByteArray pdf = ReadAll(pdfPath);
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    // The character after "/Page" is part of each search so that the page tree's "/Type /Pages" is
    // not counted.
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 1);
    const QByteArray content = PdfContent(pdf);
    ASSERT_FALSE(content.isEmpty());
    // The segment is the one straight line "x y m x' y l": 200 units are 200/144
    // inch, 100 points.
    const QRegularExpression line(QStringLiteral("([-\\d.]+) ([-\\d.]+) m\\s+([-\\d.]+) ([-\\d.]+) l"));
    // Qt writes device pixels with one matrix for the page: find it.
    const QRegularExpression cm(QStringLiteral("([-\\d.]+) 0 0 ([-\\d.]+) ([-\\d.]+) ([-\\d.]+) cm"));
    // Each match with a factor other than zero replaces the one before, so the last such matrix
    // counts. Zero means none was found and stops the test below.
    double scale = 0;
    for (auto it = cm.globalMatch(QString::fromLatin1(content)); it.hasNext();) {
        const auto m = it.next();
        if (std::abs(m.captured(1).toDouble()) > 0)
            scale = m.captured(1).toDouble();
    }
    ASSERT_GT(scale, 0) << content.left(2000).toStdString();
    int lines = 0;
    for (auto it = line.globalMatch(QString::fromLatin1(content)); it.hasNext();) {
        const auto m = it.next();
        // Device pixels times the page's factor give points. On a 1200 dpi printer, for example,
        // 200 units are 1666.7 pixels, and with a factor of 0.06 that makes 100 points.
        const double dx = (m.captured(3).toDouble() - m.captured(1).toDouble()) * scale;
        const double dy = (m.captured(4).toDouble() - m.captured(2).toDouble()) * scale;
        EXPECT_NEAR(std::hypot(dx, dy), 100.0, 0.5);
        EXPECT_NEAR(dy, 0.0, 0.01);
        ++lines;
    }
    EXPECT_EQ(lines, 1) << content.left(3000).toStdString();
    // Selection marks are hatched frames (pattern fills) and handle squares: neither
    // is printed.
    EXPECT_FALSE(content.contains("/Pat")) << content.left(3000).toStdString();
    EXPECT_FALSE(content.contains(" re\n") || content.contains(" re ")) << content.left(3000).toStdString();
}

TEST_F(PrintTest, APreviewLeavesTheWindowsDrawingAndHitTestsAsTheyWere)
{
    CSlateDoc* doc = OpenSelected();
    ASSERT_NE(doc, nullptr);
    CSlateView* view = frame.ActiveChild()->GetView();
    // repaint() draws at once, where update() would only ask for it, so the back buffer is current
    // on the next line.
    view->viewport()->repaint();
    // A deep copy, so that later painting in the view cannot change the picture to compare with.
    const QImage before = view->BackBuffer().copy();
    ASSERT_FALSE(before.isNull());
    // The marks are on the window: the hatched band above the segment.
    int marked = 0;
    // The segment lies at y = 100, so ink in rows 78 to 91 can't be the line itself.
    for (int y = 78; y < 92; ++y)
        for (int x = 90; x < 300; ++x)
            marked += before.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(marked, 50);
    CSlateBase* figure = doc->GetObjects().front();
    // Beside the segment by three units, and far off it.
    const auto hits = [figure] { return std::make_pair(figure->HitTest(200, 103), figure->HitTest(200, 140)); };
    // One point close enough to matter for the tolerance and one well away. Only equality with
    // these results is checked later, so the test does not depend on the hit codes.
    const auto hitsBefore = hits();

    // Starting values that the checks below reject, so the test also fails if the dialog never
    // opened and the function below never ran.
    int pages = -1;
    QImage during;
    std::pair<int, int> hitsDuring{-2, -2};
    int resolutionDuring = 0;
    host.during = [&](QWidget* w) {
        if (auto* preview = w->findChild<QPrintPreviewWidget*>())
            pages = preview->pageCount();
        // The window repaints and is hit-tested while the preview is up.
        view->viewport()->repaint();
        during = view->BackBuffer().copy();
        hitsDuring = hits();
        resolutionDuring = GetDrawingResolution();
        static_cast<QDialog*>(w)->reject();
    };
    ASSERT_TRUE(frame.RunCommand(ID_FILE_PRINT_PREVIEW));
    EXPECT_EQ(host.titles, std::vector<QString>{QStringLiteral("Print Preview")});
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(resolutionDuring, 144);
    EXPECT_EQ(hitsDuring, hitsBefore);
    // Compared pixel by pixel, marks included: the preview may neither lose the selection in the
    // window nor draw anything at the printer's scale into it.
    EXPECT_EQ(during, before);
    view->viewport()->repaint();
    EXPECT_EQ(view->BackBuffer(), before);
    EXPECT_EQ(hits(), hitsBefore);
    EXPECT_EQ(GetDrawingResolution(), 144);
    // The marks are still the window's own.
    EXPECT_EQ(doc->GetSelection().size(), 1u);
}

TEST_F(PrintTest, APrintThatCannotBeWrittenIsReportedInTheWindow)
{
    CSlateDoc* doc = OpenSelected();
    ASSERT_NE(doc, nullptr);
    WriteBytes(dir.filePath("plain"), "not a folder");
    QPrinter& printer = frame.Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("plain/printed.pdf"));
    host.during = [](QWidget* w) { static_cast<QDialog*>(w)->accept(); };
    // The command counts as handled even when the print fails; the failure is seen only in the
    // host's messages.
    ASSERT_TRUE(frame.RunCommand(ID_FILE_PRINT));
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_EQ(host.Messages().front(),
              "A part of the path is not a folder: " + dir.filePath("plain/printed.pdf") + " was not saved");
    EXPECT_FALSE(QFile::exists(dir.filePath("plain/printed.pdf")));

    // Cancelled, nothing is printed and nothing said.
    host.Clear();
    printer.setOutputFileName(dir.filePath("cancelled.pdf"));
    host.during = [](QWidget* w) { static_cast<QDialog*>(w)->reject(); };
    ASSERT_TRUE(frame.RunCommand(ID_FILE_PRINT));
    // The messages were cleared before the second run, so the earlier failure cannot hide or
    // imitate one from the cancelled print.
    EXPECT_TRUE(host.Messages().empty());
    EXPECT_FALSE(QFile::exists(dir.filePath("cancelled.pdf")));
}

// ---- Disks that refuse ----------------------------------------------------------------

namespace {

const QByteArray kOldPicture = "an older picture, which must survive";
const QString kSmallDrawing = QStringLiteral(FIGURA_EXAMPLES "/altitudes.FIR");

// Settings of windows made here are kept apart from the user's.
struct ScratchSettings {
    QTemporaryDir dir;
    ScratchSettings()
    {
        // Has to happen before a window is made, since a changed path has no effect on QSettings
        // objects that already exist.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    }
};

std::string TestName(const testing::TestParamInfo<DiskFault>& info) { return DiskFaultTestName(info.param); }

} // namespace

// The parameter is the kind of fault; the whole test body runs once for each entry of kDiskFaults.
class OutputRefused : public testing::TestWithParam<DiskFault> {};

TEST_P(OutputRefused, ExportsMetafilesAndPrintsToAFileSayWhyAndKeepTheOldFile)
{
    CSlateDoc doc;
    ASSERT_TRUE(doc.LoadFile(kSmallDrawing, nullptr));
    for (const char* type : {"emf", "svg", "pdf", "png"}) {
        SCOPED_TRACE(type);
        CFailingFolder folder(GetParam(), kOldPicture, QStringLiteral("picture.") + type);
        // Skipping leaves the whole test, not just this round of the loop. The two blocks further
        // down use the same fault, so they need not ask again.
        if (!folder.SkipReason().empty())
            GTEST_SKIP() << folder.SkipReason();
        QString error;
        {
            // The fault is in force only while `armed` lives. The inner block ends it before the
            // folder is examined.
            const auto armed = folder.Arm();
            EXPECT_FALSE(ExportDrawing(doc, folder.Target(), false, &error));
        }
        EXPECT_EQ(error, folder.Message());
        EXPECT_TRUE(folder.Unchanged());
    }
    {
        SCOPED_TRACE("Save as EMF");
        ScratchSettings scratch;
        CFailingFolder folder(GetParam(), kOldPicture, "picture.EMF");
        CScriptedDialogHost host;
        CDialogHostScope scope(host);
        CMainFrame frame;
        ASSERT_NE(frame.OpenFile(kSmallDrawing), nullptr);
        host.QueueFileName(folder.Target());
        {
            const auto armed = folder.Arm();
            ASSERT_TRUE(frame.RunCommand(ID_SAVE_EMF));
        }
        // Exactly one message: the same failure must not be reported a second time by another
        // layer.
        EXPECT_EQ(host.Messages(), std::vector<QString>{folder.Message()});
        EXPECT_TRUE(folder.Unchanged());
    }
    {
        SCOPED_TRACE("print to a file");
        CFailingFolder folder(GetParam(), kOldPicture, "printed.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.Target());
        QString error;
        {
            const auto armed = folder.Arm();
            // Called directly, without the frame and its print dialog, so the reason comes back in
            // `error` and not as a message.
            EXPECT_FALSE(PrintDrawing(doc, printer, &error));
        }
        EXPECT_EQ(error, folder.Message());
        EXPECT_TRUE(folder.Unchanged());
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, OutputRefused, testing::ValuesIn(kDiskFaults), TestName);

// The program run by automation: `save` in a script, `--export` and a script's `dump`
// end with status 1 and the message alone on stderr, and the old file stays.
class ProgramRefused : public testing::TestWithParam<DiskFault> {};

TEST_P(ProgramRefused, SaveExportAndDumpEndWithStatusOneAndSayWhy)
{
    // A program root starts may write anywhere, unless started without that right.
    QStringList command = {QStringLiteral(FIGURA_BINARY)};
    // Root passes over permission bits, so the two read-only faults would not stop the program.
    // The other faults do not rest on permissions and need no such step.
    if (::geteuid() == 0 && (GetParam() == DiskFault::ReadOnlyFolder || GetParam() == DiskFault::ReadOnlyFile)) {
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            GTEST_SKIP() << "setpriv is needed to start the program as root without root's rights";
        // A program started by root gets its capabilities back from the inheritable and bounding
        // sets, so these must be emptied before it starts. The user stays root, but read-only
        // files and folders now refuse it.
        command = QStringList{setpriv, "--inh-caps=-all", "--ambient-caps=-all", "--bounding-set=-all"} + command;
    }
    QTemporaryDir dir;
    const QByteArray oldDrawing = ReadAll(QStringLiteral(FIGURA_EXAMPLES "/euler.FIR"));
    // Writes a script of one line and returns the arguments that run it on the small drawing,
    // which gives `save` and `dump` something to write.
    const auto script = [&](const QString& line) {
        return QStringList{"--run", WriteBytes(dir.filePath("script.txt"), line.toUtf8() + "\n"), kSmallDrawing};
    };
    const std::pair<const char*, std::function<QStringList(const QString&)>> cases[] = {
        {"target.FIR", [&](const QString& target) { return script("save " + target); }},
        {"picture.svg", [&](const QString& target) { return QStringList{"--export", kSmallDrawing, target}; }},
        {"drawing.json", [&](const QString& target) { return script("dump " + target); }},
    };
    for (const auto& [name, args] : cases) {
        SCOPED_TRACE(name);
        CFailingFolder folder(GetParam(), oldDrawing, name);
        if (!folder.SkipReason().empty())
            GTEST_SKIP() << folder.SkipReason();
        // Built before the fault is armed, because two of the cases write their script file at
        // this point.
        const QStringList arguments = args(folder.Target());
        QProcess p;
        {
            const auto armed = folder.Arm();
            // The first entry is the program itself or setpriv; in the second case the rest of
            // `command` leads on to the program, and the arguments follow.
            p.start(command.front(), command.mid(1) + arguments);
            // Waiting inside the block keeps the fault in force for the program's whole run. A
            // program that did not start or takes over a minute fails here.
            ASSERT_TRUE(p.waitForFinished(60000));
        }
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        // The exit code means something only after a normal exit, which is why that is checked
        // first.
        EXPECT_EQ(p.exitCode(), 1);
        // The whole of stderr is compared, so an additional warning fails the test as much as a
        // wrong message would.
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()), folder.Message() + "\n");
        EXPECT_TRUE(folder.Unchanged());
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, ProgramRefused, testing::ValuesIn(kDiskFaults), TestName);
