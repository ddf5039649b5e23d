// The README's commands as a user types them: from another folder, with relative
// paths, standard output holding only what the program prints.

#include "ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// run.sh started in `folder`, on the build the tests use (it is built already).
ProgramRun RunSh(const QString& folder, const QStringList& args)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIGURA_BUILD_DIR"), QStringLiteral(FIGURA_BUILD_DIR));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(FIGURA_ROOT "/run.sh"), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

QJsonObject ParseJson(const QByteArray& out)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << out.left(300).toStdString();
    return doc.object();
}

} // namespace

TEST(RunCommand, RelativePathsFromAnotherFolderAndJsonOnStandardOutput)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir here(dir.path());
    ASSERT_TRUE(here.mkpath(QStringLiteral("drawings")) && here.mkpath(QStringLiteral("out")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(FIGURA_ROOT "/examples/altitudes.FIR"), here.filePath("drawings/mine.FIR")));

    const ProgramRun dump = RunSh(dir.path(), {"--dump", "drawings/mine.FIR"});
    ASSERT_EQ(dump.status, 0) << dump.err.toStdString();
    const QJsonObject drawing = ParseJson(dump.out);
    EXPECT_EQ(drawing["version"].toInt(), 2);
    EXPECT_FALSE(drawing["objects"].toArray().isEmpty());

    const ProgramRun exported = RunSh(dir.path(), {"--export", "drawings/mine.FIR", "out/picture.svg"});
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    EXPECT_TRUE(exported.out.isEmpty());
    EXPECT_GT(QFileInfo(here.filePath("out/picture.svg")).size(), 0);

    // A script's own paths are taken beside the script.
    QFile script(here.filePath("drawings/script.txt"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("dump\nexport from-script.svg\n");
    script.close();
    const ProgramRun scripted = RunSh(dir.path(), {"--run", "drawings/script.txt", "drawings/mine.FIR"});
    ASSERT_EQ(scripted.status, 0) << scripted.err.toStdString();
    EXPECT_EQ(ParseJson(scripted.out)["objects"], drawing["objects"]);
    EXPECT_GT(QFileInfo(here.filePath("drawings/from-script.svg")).size(), 0);

    // A missing drawing is named as the user gave it.
    const ProgramRun missing = RunSh(dir.path(), {"--dump", "drawings/none.FIR"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.out.isEmpty());
    EXPECT_TRUE(missing.err.contains("drawings/none.FIR")) << missing.err.toStdString();
}
