// `figura --dump`: the binary itself, without a window.
#include "TestData.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ProgramRun {
    int status;
    QByteArray out;
    QByteArray err;
};

ProgramRun Figura(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(FIGURA_BINARY), args);
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

QString WriteFixture(QTemporaryDir& dir, const char* name, std::vector<std::uint8_t> bytes = {})
{
    if (bytes.empty())
        bytes = LoadHexFixture(name);
    const QString path = dir.filePath(QString::fromLatin1(name) + ".FIR");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    return path;
}

QJsonObject Child(const QJsonObject& drawing, int id)
{
    for (const QJsonValue& fig : drawing["objects"].toArray())
        for (const QJsonValue& c : fig.toObject()["children"].toArray())
            if (c.toObject()["id"].toInt() == id)
                return c.toObject();
    return {};
}

} // namespace

TEST(Dump, PrintsTheDrawingAsJson)
{
    QTemporaryDir dir;
    const ProgramRun r = Figura({"--dump", WriteFixture(dir, "perpendicular.fir.hex")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QJsonParseError error;
    const QJsonObject d = QJsonDocument::fromJson(r.out, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    EXPECT_EQ(d["version"].toInt(), 2);
    EXPECT_EQ(d["nextId"].toInt(), 10);
    const QJsonObject perpendicular = Child(d, 5);
    EXPECT_EQ(perpendicular["type"].toInt(), 1033);
    EXPECT_EQ(perpendicular["ends"].toArray(), (QJsonArray{QJsonArray{50, 0}, QJsonArray{50, 100}}));
    EXPECT_EQ(perpendicular["parents"].toArray(), (QJsonArray{4, 1}));
    const QJsonObject mark = Child(d, 9);
    EXPECT_EQ(mark["type"].toInt(), 1080);
    EXPECT_EQ(mark["rect"].toArray(), (QJsonArray{50, 90, 60, 100}));
    const QJsonObject point = Child(d, 4);
    EXPECT_EQ(point["pos"].toArray(), (QJsonArray{50, 0}));
    EXPECT_EQ(point["radius"].toArray(), (QJsonArray{40, 50}));
}

TEST(Dump, BadFilesAndCommandLinesHaveTheirStatus)
{
    QTemporaryDir dir;
    auto damaged = LoadHexFixture("segment.fir.hex");
    damaged.resize(damaged.size() - 3);
    const ProgramRun bad = Figura({"--dump", WriteFixture(dir, "damaged", damaged)});
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.err.contains("damaged")) << bad.err.toStdString();
    EXPECT_EQ(Figura({"--dump", dir.filePath("missing.FIR")}).status, 1);
    EXPECT_EQ(Figura({"--dump"}).status, 2);
    EXPECT_EQ(Figura({"--nonsense"}).status, 2);
}
