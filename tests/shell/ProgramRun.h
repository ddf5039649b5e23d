#pragma once
// Running the figura program itself, as automation users do.
#include "TestData.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

struct ProgramRun {
    int status;
    QByteArray out;
    QByteArray err;
};

inline ProgramRun Figura(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(FIGURA_BINARY), args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

inline QString WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A hex fixture (or the given bytes) written as NAME.FIR in the folder.
inline QString WriteFixture(QTemporaryDir& dir, const char* name, std::vector<std::uint8_t> bytes = {})
{
    if (bytes.empty())
        bytes = LoadHexFixture(name);
    return WriteBytes(dir.filePath(QString::fromLatin1(name) + ".FIR"),
                      QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}

// A child of any figure of a dumped drawing, by identifier.
inline QJsonObject Child(const QJsonObject& drawing, int id)
{
    for (const QJsonValue& fig : drawing["objects"].toArray())
        for (const QJsonValue& c : fig.toObject()["children"].toArray())
            if (c.toObject()["id"].toInt() == id)
                return c.toObject();
    return {};
}
