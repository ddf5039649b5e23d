// `figura --dump`: the binary itself, without a window.
#include "analytic/XyCoordSystem.h"
#include "analytic/XyCurves.h"
#include "document/SlateDoc.h"
#include "platform/DialogHost.h"
#include "shell/Dump.h"

#include "ProgramRun.h"
#include "TestDrawing.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

// Feeds fixture drawings to the program as files in a temporary folder and checks the exit status,
// the error output and the fields of the JSON that comes back. The expected numbers are the
// fixtures' own ids, type codes and coordinates, so a changed fixture or a renamed JSON key shows
// up here. Checks a test cannot go on without, such as the status before the output is parsed, are
// assertions; the field checks after them are expectations, so one run reports several wrong
// fields. The last test calls the loader and the dump function in this process instead, which lets
// it sweep the fixtures and also dump a document built in memory.
TEST(Dump, PrintsTheDrawingAsJson)
{
    QTemporaryDir dir;
    const ProgramRun r = Figura({"--dump", WriteFixture(dir, "perpendicular.fir.hex")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QJsonParseError error;
    const QJsonObject d = QJsonDocument::fromJson(r.out, &error).object();
    // fromJson gives an empty object on a syntax error. Stopping here shows the raw output instead
    // of a row of misleading field failures.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    EXPECT_EQ(d["version"].toInt(), 2);
    EXPECT_EQ(d["nextId"].toInt(), 10);
    const QJsonObject perpendicular = Child(d, 5);
    EXPECT_EQ(perpendicular["type"].toInt(), 1033);
    // The first end, (50, 0), is also the position of point 4, checked below and listed as the
    // first parent.
    EXPECT_EQ(perpendicular["ends"].toArray(), (QJsonArray{QJsonArray{50, 0}, QJsonArray{50, 100}}));
    EXPECT_EQ(perpendicular["parents"].toArray(), (QJsonArray{4, 1}));
    const QJsonObject mark = Child(d, 9);
    EXPECT_EQ(mark["type"].toInt(), 1080);
    // A square of 10 by 10 with one corner on the perpendicular's second end, (50, 100).
    EXPECT_EQ(mark["rect"].toArray(), (QJsonArray{50, 90, 60, 100}));
    const QJsonObject point = Child(d, 4);
    EXPECT_EQ(point["pos"].toArray(), (QJsonArray{50, 0}));
    // A point's radius is a pair, while a circle's is a single number under the same key.
    EXPECT_EQ(point["radius"].toArray(), (QJsonArray{40, 50}));
}

// Status 1 stands for a drawing that cannot be read, whether cut short or absent, and status 2 for
// a command line that is wrong in itself.
TEST(Dump, BadFilesAndCommandLinesHaveTheirStatus)
{
    QTemporaryDir dir;
    auto damaged = LoadHexFixture("segment.fir.hex");
    // Cutting the last 3 bytes leaves the beginning of the drawing intact, so the reader has to
    // notice that the data ends too early.
    damaged.resize(damaged.size() - 3);
    const ProgramRun bad = Figura({"--dump", WriteFixture(dir, "damaged", damaged)});
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.err.contains("damaged")) << bad.err.toStdString();
    EXPECT_EQ(Figura({"--dump", dir.filePath("missing.FIR")}).status, 1);
    EXPECT_EQ(Figura({"--dump"}).status, 2);
    EXPECT_EQ(Figura({"--nonsense"}).status, 2);
}

TEST(Dump, CoordinateSystemsShowTheirMappingAndCurves)
{
    QTemporaryDir dir;
    const ProgramRun r = Figura({"--dump", WriteFixture(dir, "xy_curves.fir.hex")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QJsonParseError error;
    const QJsonObject d = QJsonDocument::fromJson(r.out, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    const QJsonObject s = d["objects"].toArray()[0].toObject();
    EXPECT_EQ(s["type"].toInt(), 2001);
    // The origin is the middle of the frame checked below: 600 / 2 = 300 and 400 / 2 = 200.
    EXPECT_EQ(s["origin"].toArray(), (QJsonArray{300, 200}));
    EXPECT_EQ(s["tickSpacing"].toArray(), (QJsonArray{28, 28}));
    EXPECT_EQ(s["frame"].toArray(), (QJsonArray{0, 0, 600, 400}));
    const QJsonArray curves = s["curves"].toArray();
    ASSERT_EQ(curves.size(), 6);
    const QJsonObject sine = curves[1].toObject();
    EXPECT_EQ(sine["type"].toInt(), 2020);
    EXPECT_EQ(sine["kind"].toInt(), 0);
    EXPECT_EQ(sine["xe"].toDouble(), 2.0);
    EXPECT_FALSE(sine["selected"].toBool());
    EXPECT_EQ(curves[3].toObject()["branches"].toInt(), 4);
    EXPECT_EQ(curves[5].toObject()["base"].toDouble(), 2.0);
}

TEST(Dump, MarksShowTheirTextsTargetAndParents)
{
    QTemporaryDir dir;
    const ProgramRun r = Figura({"--dump", WriteFixture(dir, "mark_scripts.fir.hex")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonObject d = QJsonDocument::fromJson(r.out).object();
    const QJsonObject mark = Child(d, 2);
    EXPECT_EQ(mark["type"].toInt(), 1003);
    EXPECT_EQ(mark["text"].toString(), QStringLiteral("x"));
    EXPECT_EQ(mark["sup"].toString(), QStringLiteral("2"));
    EXPECT_EQ(mark["sub"].toString(), QStringLiteral("1"));
    EXPECT_EQ(mark["target"].toInt(), 1);
    EXPECT_EQ(mark["parents"].toArray(), (QJsonArray{1}));
    EXPECT_EQ(mark["anchor"].toArray(), (QJsonArray{103, 203}));
    EXPECT_EQ(mark["offset"].toArray(), (QJsonArray{5, 5}));
    EXPECT_EQ(mark["font"].toArray(), (QJsonArray{370, 0, 0, 0}));

    const ProgramRun a = Figura({"--dump", WriteFixture(dir, "angle_mark.fir.hex")});
    ASSERT_EQ(a.status, 0) << a.err.toStdString();
    const QJsonObject arc = Child(QJsonDocument::fromJson(a.out).object(), 4);
    EXPECT_EQ(arc["type"].toInt(), 1090);
    EXPECT_EQ(arc["parents"].toArray(), (QJsonArray{1, 2, 3}));
    // The box measures 20 each way (120 - 100 and 100 - 80), the same as the radius checked below.
    EXPECT_EQ(arc["rect"].toArray(), (QJsonArray{100, 80, 120, 100}));
    EXPECT_EQ(arc["inner"].toInt(), 1);
    EXPECT_EQ(arc["radius"].toDouble(), 20.0);
}

TEST(Dump, CirclesShowTheirCentreRadiusAndCentreObject)
{
    QTemporaryDir dir;
    const ProgramRun r = Figura({"--dump", WriteFixture(dir, "touching_circle.fir.hex")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QJsonParseError error;
    const QJsonObject d = QJsonDocument::fromJson(r.out, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    const QJsonObject parent = Child(d, 1);
    EXPECT_EQ(parent["center"].toArray(), (QJsonArray{200, 200}));
    EXPECT_EQ(parent["radius"].toInt(), 90);
    EXPECT_EQ(parent["centerId"].toInt(), 2);
    const QJsonObject touching = Child(d, 3);
    EXPECT_EQ(touching["type"].toInt(), 1044);
    // The circles touch from outside: the centres are 320 - 200 = 120 apart, the sum of the radii
    // 90 and 30. Both have y = 200, which goes with the angle 0 expected of the centre below.
    EXPECT_EQ(touching["center"].toArray(), (QJsonArray{320, 200}));
    EXPECT_EQ(touching["radius"].toInt(), 30);
    EXPECT_EQ(touching["centerId"].toInt(), 4);
    EXPECT_EQ(touching["parents"].toArray(), (QJsonArray{1}));
    const QJsonObject centre = touching["parts"].toArray()[0].toObject();
    EXPECT_EQ(centre["angleRad"].toDouble(), 0.0);

    const ProgramRun arc = Figura({"--dump", WriteFixture(dir, "arc.fir.hex")});
    ASSERT_EQ(arc.status, 0) << arc.err.toStdString();
    const QJsonObject a = Child(QJsonDocument::fromJson(arc.out).object(), 4);
    EXPECT_EQ(a["type"].toInt(), 1046);
    EXPECT_EQ(a["parents"].toArray(), (QJsonArray{2, 1, 3})); // through, end A, end B
    EXPECT_EQ(a["rect"].toArray(), (QJsonArray{0, -100, 100, 0}));
}

TEST(Dump, ExpressionCurvesShowTheirTextsAndRanges)
{
    QTemporaryDir dir;
    const ProgramRun r = Figura({"--dump", WriteFixture(dir, "xy_expr.fir.hex")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QJsonParseError error;
    const QJsonObject d = QJsonDocument::fromJson(r.out, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    const QJsonArray curves = d["objects"].toArray()[0].toObject()["curves"].toArray();
    ASSERT_EQ(curves.size(), 3);
    const QJsonObject f = curves[0].toObject(), p = curves[1].toObject(), q = curves[2].toObject();
    EXPECT_EQ(f["type"].toInt(), 2070);
    EXPECT_EQ(f["expr"].toString(), QStringLiteral("sin(x) / x"));
    EXPECT_EQ(f["kind"].toInt(), 0);
    EXPECT_EQ(f["start"].toDouble(), -6.5);
    EXPECT_EQ(f["end"].toDouble(), 6.5);
    // Absence has to be asked with contains, because toInt gives 0 for a missing key as well as
    // for a stored 0.
    EXPECT_FALSE(f.contains("piUnit"));
    EXPECT_EQ(p["expr"].toString(), QStringLiteral("cos(3*t)"));
    EXPECT_EQ(p["piUnit"].toInt(), 1);
    // The range end is printed as 2.0 next to piUnit 1, not multiplied out.
    EXPECT_EQ(p["end"].toDouble(), 2.0);
    EXPECT_EQ(p["rect"].toArray(), (QJsonArray{285, 176, 328, 224}));
    EXPECT_EQ(q["exprX"].toString(), QStringLiteral("3*sin(2*t)"));
    EXPECT_EQ(q["exprY"].toString(), QStringLiteral("2*cos(3*t)"));
    EXPECT_EQ(q["end"].toDouble(), 6.2832);
    EXPECT_FALSE(q.contains("kind"));

    // A text with quotes and control characters stays one JSON string.
    auto bytes = LoadHexFixture("xy_expr.fir.hex");
    // The sum is 238, the offset of the first character of "sin(x) / x". It follows the fixture's
    // layout, so a field added before the text moves it.
    const std::size_t text = 13 + 4 + 24 + 12 + 48 + 36 + 16 + 12 + 4 + 4 + 24 + 12 + 24 + 4 + 1;
    // The quote and the line feed replace "s" and "i", so the text keeps its length and "n(x) / x"
    // remains. Printed without escapes, either one would break the JSON string.
    bytes[text] = '"';
    bytes[text + 1] = '\n';
    const ProgramRun odd = Figura({"--dump", WriteFixture(dir, "odd", bytes)});
    ASSERT_EQ(odd.status, 0);
    const QJsonObject o = QJsonDocument::fromJson(odd.out, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << odd.out.toStdString();
    EXPECT_EQ(o["objects"].toArray()[0].toObject()["curves"].toArray()[0].toObject()["expr"].toString(),
              QStringLiteral("\"\nn(x) / x"));
}

TEST(Dump, EveryDrawingIsJson)
{
    // Drawings are loaded in this process here, so a message box raised on the way goes to the
    // scripted host instead of waiting for a user.
    CScriptedDialogHost host;
    CDialogHostScope scope(host);
    // The lambda returns a value, so it cannot use ASSERT, which returns nothing. With EXPECT, a
    // bad drawing is reported by name and the loop goes on to the next.
    const auto parse = [](const QString& text, const std::string& what) {
        QJsonParseError error;
        const QJsonObject d = QJsonDocument::fromJson(text.toUtf8(), &error).object();
        EXPECT_EQ(error.error, QJsonParseError::NoError) << what << ": " << error.errorString().toStdString();
        return d;
    };
    std::size_t opened = 0;
    for (const std::string& name : AllFixtureNames()) {
        auto doc = Load(LoadHexFixture(name.c_str()));
        if (!doc)
            continue; // the fixtures of refused drawings
        parse(DumpDrawing(*doc), name);
        ++opened;
    }
    // Refused fixtures are skipped, so without this count the loop would also pass if no drawing
    // loaded at all.
    EXPECT_GT(opened, 30u);

    // The mark's texts as they stand, "%" and all: texts never shift the fields after them.
    auto bytes = LoadHexFixture("mark_scripts.fir.hex");
    const char text[] = "%1 %2 %9";
    // Zero means not found. The loop keeps the first "main text" offset, and the check after it
    // stops the copy from overwriting the start of the file.
    std::size_t at = 0;
    for (const FixtureField& f : LoadFixtureFields("mark_scripts.fir.hex"))
        if (f.label == "main text" && at == 0)
            at = f.offset;
    ASSERT_NE(at, 0u);
    // Copies 9 bytes, the eight characters and the closing zero, over the old text in place, so
    // later fields keep their offsets. If the dump were filled in by chained QString::arg calls, a
    // "%1" in the text would swallow the value meant for a later field.
    std::memcpy(bytes.data() + at, text, sizeof text);
    auto marked = Load(bytes);
    ASSERT_NE(marked, nullptr);
    const QJsonObject mark = Child(parse(DumpDrawing(*marked), "a mark with %1"), 2);
    EXPECT_EQ(mark["text"].toString(), QString::fromLatin1(text));
    EXPECT_EQ(mark["sup"].toString(), QStringLiteral("2"));
    EXPECT_EQ(mark["target"].toInt(), 1);
    EXPECT_EQ(mark["font"].toArray(), (QJsonArray{370, 0, 0, 0}));

    // No file brings a number that is not finite; should one be held all the same,
    // it is written as null, never as a word JSON does not know.
    CSlateDoc doc;
    // Declared after the document, so it is destroyed first and never refers to a document that is
    // gone.
    CActiveDocScope active(&doc);
    auto* system = new CXyCoordSystem(true);
    system->SetBoundRect(0, 0, 600, 400);
    doc.AddObject(system);
    auto* line = static_cast<CXyLine*>(CXyCoordSystem::MakeCurve(TC_XY_LINE));
    line->SetId(doc.TakeNextId());
    // The four fields cover both signs of NaN and of infinity, since a sign in front could slip
    // past a check for the bare word.
    line->m_dP1 = std::numeric_limits<double>::quiet_NaN();
    line->m_dP2 = -std::numeric_limits<double>::quiet_NaN();
    line->m_dStart = -std::numeric_limits<double>::infinity();
    line->m_dEnd = std::numeric_limits<double>::infinity();
    system->AddCurve(line);
    const QJsonObject c = parse(DumpDrawing(doc), "numbers that are not finite")["objects"]
                              .toArray()[0]
                              .toObject()["curves"]
                              .toArray()[0]
                              .toObject();
    // isNull is true only for a written null. A missing key reads as undefined and fails, so this
    // also proves that the fields are present.
    for (const char* field : {"p1", "p2", "start", "end"})
        EXPECT_TRUE(c[field].isNull()) << field;
    EXPECT_EQ(c["p3"].toDouble(), 0.0);
}
