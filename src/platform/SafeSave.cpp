#include "platform/SafeSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

SaveFaultHook g_faultHook = nullptr;

int Fault(SaveStep step) { return g_faultHook ? g_faultHook(step) : 0; }

// A descriptor that is closed when it goes out of scope, unless closed before.
class CFd {
public:
    CFd() = default;
    ~CFd() { Close(); }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }
    void Reset(int fd)
    {
        Close();
        m_fd = fd;
    }
    // The system's answer to closing it: 0, or -1 with errno set.
    int Close()
    {
        if (m_fd < 0)
            return 0;
        const int rc = ::close(m_fd);
        m_fd = -1;
        return rc;
    }

private:
    int m_fd = -1;
};

// A hidden name beside the target for the new contents: ".NAME.RANDOM.new", short
// enough for any file system however long the target's name is.
QByteArray NewFileName(const QString& base)
{
    static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray random(8, '0');
    for (char& c : random)
        c = kDigits[QRandomGenerator::global()->bounded(36)];
    return "." + QFile::encodeName(base.left(64)) + "." + random + ".new";
}

// The file a save replaces: a link's target, so the link stays a link.
QString ResolvedTarget(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

QString Cause(const SaveFailure& f)
{
    switch (f.error) {
    case ENOSPC:
    case EDQUOT: return QStringLiteral("The disk is full");
    case EFBIG: return QStringLiteral("The file is too large to be written here");
    case EROFS: return QStringLiteral("The disk is read-only");
    case EACCES:
    case EPERM:
        return f.step == SaveStep::Check && f.existed ? QStringLiteral("The file is read-only")
                                                       : QStringLiteral("The folder does not permit writing");
    case ENOENT: return QStringLiteral("The folder does not exist");
    case ENOTDIR: return QStringLiteral("A part of the path is not a folder");
    case EISDIR: return QStringLiteral("A folder has that name");
    case ENODEV: return QStringLiteral("That name belongs to something other than a file");
    case ENAMETOOLONG: return QStringLiteral("The name is too long");
    case ELOOP: return QStringLiteral("The path leads round a loop of links");
    case EIO: return QStringLiteral("The disk reported an error");
    case EMFILE:
    case ENFILE: return QStringLiteral("Too many files are open");
    case ENOMEM: return QStringLiteral("Memory ran out");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("The file is in use");
    default: return QStringLiteral("The system reported \"%1\"").arg(qt_error_string(f.error));
    }
}

} // namespace

void SetSaveFaultHook(SaveFaultHook hook) { g_faultHook = hook; }

QString SaveFailureMessage(const SaveFailure& failure, const QString& path)
{
    const QString name = QDir::toNativeSeparators(path);
    if (failure.step == SaveStep::SyncFolder) // the new file has the name already
        return QStringLiteral("%1: %2 may not have been saved; save it again").arg(Cause(failure), name);
    if (failure.existed)
        return QStringLiteral("%1: %2 was not saved; the file on disk is unchanged").arg(Cause(failure), name);
    return QStringLiteral("%1: %2 was not saved").arg(Cause(failure), name);
}

bool SaveWholeFile(const QString& path, QByteArrayView bytes, QString* message, SaveFailure* failure)
{
    SaveFailure f;
    CFd folder;
    CFd file;
    QByteArray newName; // set while a new file of ours lies in the folder
    const auto fail = [&](SaveStep step, int error) {
        file.Close();
        if (!newName.isEmpty())
            ::unlinkat(folder.Get(), newName.constData(), 0);
        f.step = step;
        f.error = error;
        if (message)
            *message = SaveFailureMessage(f, path);
        if (failure)
            *failure = f;
        return false;
    };

    const QFileInfo target(ResolvedTarget(path));
    const QByteArray base = QFile::encodeName(target.fileName());
    if (base.isEmpty())
        return fail(SaveStep::Check, EISDIR);
    // Every step names the target relative to its folder, opened once: the new file
    // is made on the target's own file system, whatever the current folder is.
    const QByteArray folderName = QFile::encodeName(target.absolutePath());
    bool canSyncFolder = true;
    folder.Reset(::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0 && errno == EACCES) {
        // A folder we may write in but not list: everything but its flush works.
        canSyncFolder = false;
        folder.Reset(::open(folderName.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    if (folder.Get() < 0)
        return fail(SaveStep::Check, errno);

    struct stat old {};
    if (::fstatat(folder.Get(), base.constData(), &old, 0) == 0) {
        if (S_ISDIR(old.st_mode))
            return fail(SaveStep::Check, EISDIR);
        if (!S_ISREG(old.st_mode))
            return fail(SaveStep::Check, ENODEV);
        f.existed = true;
        // Replacing needs only the folder's permission; a read-only file is kept.
        if (::faccessat(folder.Get(), base.constData(), W_OK, AT_EACCESS) != 0)
            return fail(SaveStep::Check, errno);
    } else if (errno != ENOENT) {
        return fail(SaveStep::Check, errno);
    }
    if (const int e = Fault(SaveStep::Check))
        return fail(SaveStep::Check, e);

    for (int attempt = 0;; ++attempt) {
        if (const int e = Fault(SaveStep::Create))
            return fail(SaveStep::Create, e);
        const QByteArray name = NewFileName(target.fileName());
        file.Reset(::openat(folder.Get(), name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (file.Get() >= 0) {
            newName = name;
            break;
        }
        if (errno != EEXIST || attempt == 99)
            return fail(SaveStep::Create, errno);
    }
    if (f.existed) {
        // The owner where we may keep it (a user cannot give a file away: then the new
        // file is theirs, as with any program's save), and the permissions always.
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid())
            && ::fchown(file.Get(), old.st_uid, old.st_gid) != 0 && errno != EPERM)
            return fail(SaveStep::Create, errno);
        if (::fchmod(file.Get(), old.st_mode & 07777) != 0)
            return fail(SaveStep::Create, errno);
    }

    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        if (const int e = Fault(SaveStep::Write))
            return fail(SaveStep::Write, e);
        const ssize_t n = ::write(file.Get(), data, std::size_t(std::min<qsizetype>(left, qsizetype(1) << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(SaveStep::Write, errno);
        if (n == 0)
            return fail(SaveStep::Write, EIO);
        data += n;
        left -= n;
    }
    if (const int e = Fault(SaveStep::Sync))
        return fail(SaveStep::Sync, e);
    if (::fsync(file.Get()) != 0)
        return fail(SaveStep::Sync, errno);
    if (const int e = Fault(SaveStep::Close))
        return fail(SaveStep::Close, e);
    if (file.Close() != 0)
        return fail(SaveStep::Close, errno);
    if (const int e = Fault(SaveStep::Rename))
        return fail(SaveStep::Rename, e);
    if (::renameat(folder.Get(), newName.constData(), folder.Get(), base.constData()) != 0)
        return fail(SaveStep::Rename, errno);
    newName.clear();

    // The new name lasts only once the folder is on the disk too. Some file systems
    // cannot flush a folder at all; there the file's own flush is all there is.
    if (const int e = Fault(SaveStep::SyncFolder))
        return fail(SaveStep::SyncFolder, e);
    if (canSyncFolder && ::fsync(folder.Get()) != 0 && errno != EINVAL && errno != ENOTSUP)
        return fail(SaveStep::SyncFolder, errno);
    return true;
}
