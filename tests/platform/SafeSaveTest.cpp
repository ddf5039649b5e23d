/*
 * Exercises SaveWholeFile against real temporary folders: the bytes, permissions and folder
 * listing left behind, and the exact message given when a save is refused. Failures come from two
 * sources: folders set up by CFailingFolder to refuse as a disk would, and a process-wide hook
 * that is asked at a SaveStep and answers with an errno, or 0 to go on. The hook receives only the
 * step, so tests pass it their settings through globals, which must be set before the save under
 * test.
 */
#include "TestDisk.h"

#include "platform/SafeSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The pattern repeats only after 251 bytes, so a block lost, shifted or written twice changes the
// content. With seed 'a' (97), byte 0 is 97, byte 1 is 104 and byte 36 is 98, since 252 % 251 is
// 1.
QByteArray Bytes(qsizetype n, char seed)
{
    QByteArray b(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char(seed + i * 7 % 251);
    return b;
}

// A file that can't be opened yields a marker text, so it can't pass for the empty file that one
// of the saves writes.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// Hidden is needed to see a leftover new file, whose name starts with a dot, and System to see a
// pipe. Sorting by name lets tests compare whole lists.
QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Drops the file type bits and keeps the permission, set-id and sticky bits. The zeroed struct
// makes a failed stat read as mode 0.
mode_t Mode(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// Clears the hook even when an ASSERT leaves the test early. It resets to no hook rather than to
// the previous one, so scopes must not be nested.
class CFaultHookScope {
public:
    explicit CFaultHookScope(SaveFaultHook hook) { SetSaveFaultHook(hook); }
    ~CFaultHookScope() { SetSaveFaultHook(nullptr); }
};

// Runs with the current folder elsewhere, and says whether anything appeared there.
class CElsewhere {
public:
    CElsewhere() : m_old(QDir::currentPath()) { QDir::setCurrent(m_dir.path()); }
    // Steps back out before m_dir is destroyed and removes the folder.
    ~CElsewhere() { QDir::setCurrent(m_old); }
    QStringList Left() const { return Entries(m_dir.path()); }

private:
    QTemporaryDir m_dir;
    QString m_old;
};

// A small drawing's worth (the size that used to be lost) and a large one.
constexpr qsizetype kSizes[] = {1901, 200000};

} // namespace

TEST(SafeSave, ReplacesTheWholeFileKeepingItsPermissionsAndLeavesNothingElse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("drawing.FIR");
    // Fixes the mask so that the expected mode doesn't depend on the user's: 0666 without 022 is
    // 0644.
    const mode_t oldMask = ::umask(022);
    CElsewhere elsewhere;
    // A new file gets the usual permissions.
    QString message;
    ASSERT_TRUE(SaveWholeFile(path, Bytes(100, 'a'), &message)) << message.toStdString();
    EXPECT_EQ(Mode(path), 0644u);
    ::chmod(QFile::encodeName(path).constData(), 0640);
    // The mode was changed to 0640, which a newly made file would not get under this mask, so
    // finding it shows it was carried over. Size 0 also checks that a 100-byte file can shrink to
    // nothing.
    for (const qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(1901), qsizetype(3 << 20)}) {
        const QByteArray bytes = Bytes(size, char(size));
        ASSERT_TRUE(SaveWholeFile(path, bytes, &message)) << message.toStdString();
        EXPECT_EQ(ReadAll(path), bytes) << size;
        EXPECT_EQ(Mode(path), 0640u) << size;
        EXPECT_EQ(Entries(dir.path()), QStringList{"drawing.FIR"}) << size;
    }
    EXPECT_TRUE(elsewhere.Left().isEmpty());
    ::umask(oldMask);
}

TEST(SafeSave, ALinkStaysALinkAndTheFileItNamesIsReplaced)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("real");
    const QString real = dir.filePath("real/drawing.FIR");
    ASSERT_TRUE(SaveWholeFile(real, "old"));
    const QString link = dir.filePath("link.FIR");
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(SaveWholeFile(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadAll(real), "new");
    // Both folders are listed, since a stray new file could be left beside the link or beside the
    // real file.
    EXPECT_EQ(Entries(dir.path()), (QStringList{"link.FIR", "real"}));
    EXPECT_EQ(Entries(dir.filePath("real")), QStringList{"drawing.FIR"});
}

namespace {
QString g_watchedFolder;
QStringList g_seenWhileWriting;
// Returning 0 lets the save go on. If the step comes more than once, the last listing stays.
int WatchWrites(SaveStep step)
{
    if (step == SaveStep::Write)
        g_seenWhileWriting = Entries(g_watchedFolder);
    return 0;
}
} // namespace

TEST(SafeSave, TheNewFileIsMadeBesideTheTargetNeverInTheCurrentFolder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("drawing.FIR");
    ASSERT_TRUE(SaveWholeFile(path, "old"));
    CElsewhere elsewhere;
    g_watchedFolder = dir.path();
    // Installed after the first save, so only the replacing save is watched.
    CFaultHookScope hook(WatchWrites);
    ASSERT_TRUE(SaveWholeFile(path, "new"));
    // While the bytes went out, the old file was there as it was, beside one hidden new file.
    ASSERT_EQ(g_seenWhileWriting.size(), 2);
    EXPECT_EQ(g_seenWhileWriting[1], "drawing.FIR");
    EXPECT_TRUE(g_seenWhileWriting[0].startsWith(".drawing.FIR.")) << g_seenWhileWriting[0].toStdString();
    EXPECT_TRUE(elsewhere.Left().isEmpty());
    EXPECT_EQ(Entries(dir.path()), QStringList{"drawing.FIR"});
}

// ---- Refusals of real disks -----------------------------------------------------------

class SafeSaveRefused : public testing::TestWithParam<DiskFault> {};

// Each disk fault is tried with and without an old file, at both sizes.
TEST_P(SafeSaveRefused, TheOldFileStaysByteForByteAndTheMessageSaysWhy)
{
    for (const bool oldThere : {true, false})
        for (const qsizetype size : kSizes) {
            SCOPED_TRACE(testing::Message() << (oldThere ? "over a file, " : "new file, ") << size << " bytes");
            CFailingFolder folder(GetParam(), oldThere ? std::optional<QByteArray>(Bytes(3733, 'o')) : std::nullopt);
            if (!folder.SkipReason().empty()) {
                // This fault needs a file to be there, so only this combination is passed over.
                // Any other skip reason ends the test for the fault.
                if (GetParam() == DiskFault::ReadOnlyFile && !oldThere)
                    continue;
                GTEST_SKIP() << folder.SkipReason();
            }
            QString message;
            SaveFailure failure;
            {
                // Held in its own block so that it is gone before the folder is inspected.
                const auto armed = folder.Arm();
                EXPECT_FALSE(SaveWholeFile(folder.Target(), Bytes(size, 'n'), &message, &failure));
            }
            EXPECT_EQ(message, folder.Message());
            EXPECT_TRUE(folder.Unchanged());
        }
}

INSTANTIATE_TEST_SUITE_P(Disks, SafeSaveRefused, testing::ValuesIn(kDiskFaults),
                         [](const testing::TestParamInfo<DiskFault>& info) { return DiskFaultTestName(info.param); });

// ---- Refusals at each step ------------------------------------------------------------

namespace {
SaveStep g_failStep;
int g_failError;
// Gives the chosen errno at the chosen step and lets the others through.
int FailOneStep(SaveStep step) { return step == g_failStep ? g_failError : 0; }
} // namespace

TEST(SafeSave, AFailureAtAnyStepBeforeTheRenameKeepsTheOldFile)
{
    struct Case {
        SaveStep step;
        int error;
        const char* says;
    };
    // ESTALE expects the system's own wording in quotes, unlike the errors that have a sentence of
    // their own.
    const Case cases[] = {
        {SaveStep::Check, EIO, "The disk reported an error"},
        {SaveStep::Create, ENOSPC, "The disk is full"},
        {SaveStep::Create, EMFILE, "Too many files are open"},
        {SaveStep::Write, ENOSPC, "The disk is full"},
        {SaveStep::Write, EDQUOT, "The disk is full"},
        {SaveStep::Write, EIO, "The disk reported an error"},
        {SaveStep::Sync, EIO, "The disk reported an error"},
        {SaveStep::Sync, ENOSPC, "The disk is full"},
        {SaveStep::Close, ENOSPC, "The disk is full"}, // network disks tell at the close
        {SaveStep::Rename, EIO, "The disk reported an error"},
        {SaveStep::Rename, ESTALE, "The system reported \"Stale file handle\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << int(c.step) << ", " << c.says);
        QTemporaryDir dir;
        const QString path = dir.filePath("drawing.FIR");
        // Old and new contents differ in both length and seed, so a partly overwritten file can't
        // match. No hook is installed yet, so this save is unaffected by the previous case.
        ASSERT_TRUE(SaveWholeFile(path, Bytes(3733, 'o')));
        QString message;
        g_failStep = c.step;
        g_failError = c.error;
        {
            CFaultHookScope hook(FailOneStep);
            EXPECT_FALSE(SaveWholeFile(path, Bytes(1901, 'n'), &message));
        }
        EXPECT_EQ(message, QString::fromUtf8(c.says) + ": " + path + " was not saved; the file on disk is unchanged");
        EXPECT_EQ(ReadAll(path), Bytes(3733, 'o'));
        EXPECT_EQ(Entries(dir.path()), QStringList{"drawing.FIR"});
    }
}

// By this step the rename is done, so the message can't promise an unchanged file and asks for
// another save instead.
TEST(SafeSave, AFolderTheDiskDidNotConfirmAfterTheRenameIsNotASuccess)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("drawing.FIR");
    g_failStep = SaveStep::SyncFolder;
    g_failError = EIO;
    QString message;
    {
        CFaultHookScope hook(FailOneStep);
        EXPECT_FALSE(SaveWholeFile(path, "new", &message));
    }
    EXPECT_EQ(message, "The disk reported an error: " + path + " may not have been saved; save it again");
    EXPECT_EQ(Entries(dir.path()), QStringList{"drawing.FIR"});
}

TEST(SafeSave, AFolderOrAPipeAtTheTargetIsRefusedAndKept)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("taken.FIR");
    QDir().mkdir(folder);
    const QString pipe = dir.filePath("pipe.FIR");
    // Opening a pipe for writing normally waits for a reader, so a save that didn't refuse it
    // first could hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    QString message;
    EXPECT_FALSE(SaveWholeFile(folder, "x", &message));
    EXPECT_EQ(message, "A folder has that name: " + folder + " was not saved");
    EXPECT_FALSE(SaveWholeFile(pipe, "x", &message));
    EXPECT_EQ(message, "That name belongs to something other than a file: " + pipe + " was not saved");
    // Here the pipe stands where a folder is needed, which gives a different message from a pipe
    // as the target itself.
    EXPECT_FALSE(SaveWholeFile(dir.filePath("pipe.FIR/x"), "x", &message));
    EXPECT_EQ(message, "A part of the path is not a folder: " + dir.filePath("pipe.FIR/x") + " was not saved");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(Entries(dir.path()), (QStringList{"pipe.FIR", "taken.FIR"}));
}
