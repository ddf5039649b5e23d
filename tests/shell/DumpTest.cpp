// `figura --dump`: the binary itself, without a window.
#include "ProgramRun.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

TEST(Dump, PrintsTheDrawingAsJson)
{
    // QTemporaryDir deletes its folder when the test returns, so the fixture has to be written and
    // the program run while dir is alive.
    QTemporaryDir dir;
    const ProgramRun r = Figura({"--dump", WriteFixture(dir, "perpendicular.fir.hex")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QJsonParseError error;
    const QJsonObject d = QJsonDocument::fromJson(r.out, &error).object();
    // A failed parse yields an empty object, whose lookups turn into zeros and empty arrays.
    // Stopping here shows the raw output instead of a row of misleading mismatches.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    EXPECT_EQ(d["version"].toInt(), 2);
    EXPECT_EQ(d["nextId"].toInt(), 10);
    const QJsonObject perpendicular = Child(d, 5);
    EXPECT_EQ(perpendicular["type"].toInt(), 1033);
    // The ends run straight up the line x = 50. The first one, (50, 0), is also the position
    // expected below of object 4, the first of the two parents.
    EXPECT_EQ(perpendicular["ends"].toArray(), (QJsonArray{QJsonArray{50, 0}, QJsonArray{50, 100}}));
    EXPECT_EQ(perpendicular["parents"].toArray(), (QJsonArray{4, 1}));
    const QJsonObject mark = Child(d, 9);
    EXPECT_EQ(mark["type"].toInt(), 1080);
    // A 10 by 10 square: x from 50 to 60 and y from 90 to 100, so one corner sits on the
    // perpendicular's other end, (50, 100).
    EXPECT_EQ(mark["rect"].toArray(), (QJsonArray{50, 90, 60, 100}));
    const QJsonObject point = Child(d, 4);
    EXPECT_EQ(point["pos"].toArray(), (QJsonArray{50, 0}));
    EXPECT_EQ(point["radius"].toArray(), (QJsonArray{40, 50}));
}

TEST(Dump, BadFilesAndCommandLinesHaveTheirStatus)
{
    QTemporaryDir dir;
    auto damaged = LoadHexFixture("segment.fir.hex");
    // Cutting three bytes off the end leaves a file that starts correctly and then runs out while
    // being read.
    damaged.resize(damaged.size() - 3);
    const ProgramRun bad = Figura({"--dump", WriteFixture(dir, "damaged", damaged)});
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.err.contains("damaged")) << bad.err.toStdString();
    // A file that cannot be read gives status 1, whether it is damaged or absent. A command line
    // that cannot be understood, such as a missing file name or an unknown option, gives 2.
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
    EXPECT_EQ(s["origin"].toArray(), (QJsonArray{300, 200}));
    EXPECT_EQ(s["tickSpacing"].toArray(), (QJsonArray{28, 28}));
    EXPECT_EQ(s["frame"].toArray(), (QJsonArray{0, 0, 600, 400}));
    const QJsonArray curves = s["curves"].toArray();
    // Fatal, because the checks below index this array up to 5.
    ASSERT_EQ(curves.size(), 6);
    const QJsonObject sine = curves[1].toObject();
    EXPECT_EQ(sine["type"].toInt(), 2020);
    EXPECT_EQ(sine["kind"].toInt(), 0);
    // Exact comparison of doubles is fine here, since 2.0 has an exact binary form and survives
    // the trip through JSON text.
    EXPECT_EQ(sine["xe"].toDouble(), 2.0);
    EXPECT_FALSE(sine["selected"].toBool());
    EXPECT_EQ(curves[3].toObject()["branches"].toInt(), 4);
    EXPECT_EQ(curves[5].toObject()["base"].toDouble(), 2.0);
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
    // The circles touch from outside: the centres are 320 - 200 = 120 apart, which is the sum of
    // the radii, 90 + 30.
    EXPECT_EQ(touching["center"].toArray(), (QJsonArray{320, 200}));
    EXPECT_EQ(touching["radius"].toInt(), 30);
    EXPECT_EQ(touching["centerId"].toInt(), 4);
    EXPECT_EQ(touching["parents"].toArray(), (QJsonArray{1}));
    const QJsonObject centre = touching["parts"].toArray()[0].toObject();
    // Angle zero agrees with the centres: (320, 200) lies level with (200, 200), in the direction
    // of growing x.
    EXPECT_EQ(centre["angleRad"].toDouble(), 0.0);

    const ProgramRun arc = Figura({"--dump", WriteFixture(dir, "arc.fir.hex")});
    ASSERT_EQ(arc.status, 0) << arc.err.toStdString();
    const QJsonObject a = Child(QJsonDocument::fromJson(arc.out).object(), 4);
    EXPECT_EQ(a["type"].toInt(), 1046);
    EXPECT_EQ(a["parents"].toArray(), (QJsonArray{2, 1, 3})); // through, end A, end B
    // The box reaches from -100 to 0 in y, so negative coordinates must come through with their
    // sign.
    EXPECT_EQ(a["rect"].toArray(), (QJsonArray{0, -100, 100, 0}));
}
