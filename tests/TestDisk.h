#pragma once
// Folders that refuse a save the way real disks do, each holding an old file whose
// bytes must survive: a full disk and a read-only disk (a 1 MiB tmpfs, when the tests
// run as root and may mount), a file-size limit (any user: writes past it fail with
// EFBIG), a folder without write permission, and a folder that went away.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Messages read as text where gtest prints them.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Writes that would make a file longer than `bytes` fail with EFBIG instead of
// killing the process, until the scope ends. Children started meanwhile inherit it.
class CFileSizeLimit {
public:
    explicit CFileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lowered = m_old;
        lowered.rlim_cur = bytes;
        m_active = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~CFileSizeLimit()
    {
        if (m_active)
            ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_active = false;
};

// Root writes into any folder; this thread gives up that right (and may take it back)
// until the scope ends, so permissions mean what they say to it.
class CPermissionsApply {
public:
    CPermissionsApply()
    {
        if (::geteuid() != 0 || ::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            lowered[cap / 32].effective &= ~(1u << (cap % 32));
        m_active = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~CPermissionsApply()
    {
        if (m_active)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    CPermissionsApply(const CPermissionsApply&) = delete;
    CPermissionsApply& operator=(const CPermissionsApply&) = delete;

private:
    __user_cap_header_struct m_header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] {};
    bool m_active = false;
};

enum class DiskFault { FullDisk, ReadOnlyDisk, FileSizeLimit, ReadOnlyFolder, ReadOnlyFile, VanishedFolder };

inline const char* DiskFaultName(DiskFault f)
{
    switch (f) {
    case DiskFault::FullDisk: return "full disk";
    case DiskFault::ReadOnlyDisk: return "read-only disk";
    case DiskFault::FileSizeLimit: return "file-size limit";
    case DiskFault::ReadOnlyFolder: return "read-only folder";
    case DiskFault::ReadOnlyFile: return "read-only file";
    case DiskFault::VanishedFolder: return "vanished folder";
    }
    return "?";
}

// The fault as a test name's part.
inline std::string DiskFaultTestName(DiskFault f)
{
    std::string name = DiskFaultName(f);
    for (char& c : name)
        if (c == ' ' || c == '-')
            c = '_';
    return name;
}

// Every fault, in the order above.
inline constexpr DiskFault kDiskFaults[] = {DiskFault::FullDisk,       DiskFault::ReadOnlyDisk,
                                            DiskFault::FileSizeLimit,  DiskFault::ReadOnlyFolder,
                                            DiskFault::ReadOnlyFile,   DiskFault::VanishedFolder};

// The size past which the file-size limit refuses: fixtures that are to fail under it
// are longer.
inline constexpr rlim_t kFileSizeLimit = 1024;

// A folder that refuses a save to Target() as `fault` says, with `oldBytes` there
// before (no file when null). Arm() makes the refusal happen until its scope ends;
// SkipReason() says why this machine cannot make the fault (no root, no tmpfs).
class CFailingFolder {
public:
    CFailingFolder(DiskFault fault, const std::optional<QByteArray>& oldBytes, const QString& name = "target.FIR")
        : m_fault(fault), m_old(oldBytes), m_name(name)
    {
        if (fault == DiskFault::ReadOnlyFile && !oldBytes) {
            m_skip = "a read-only file needs a file";
            return;
        }
        m_folder = m_root.path();
        const bool tmpfs = fault == DiskFault::FullDisk || fault == DiskFault::ReadOnlyDisk;
        if (tmpfs) {
            if (::geteuid() != 0) {
                m_skip = "mounting a small disk needs root";
                return;
            }
            if (::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0) {
                m_skip = std::string("tmpfs cannot be mounted here: ") + std::strerror(errno);
                return;
            }
            m_mounted = true;
        } else {
            m_folder = m_root.filePath(fault == DiskFault::VanishedFolder ? "gone" : "folder");
            QDir().mkpath(m_folder);
        }
        if (m_old) {
            QFile f(Target());
            if (!f.open(QIODevice::WriteOnly) || f.write(*m_old) != m_old->size() || !f.flush()) {
                m_skip = "the old file could not be written";
                return;
            }
        }
        m_entries = Entries(m_folder);
        switch (fault) {
        case DiskFault::FullDisk: Fill(); break;
        case DiskFault::ReadOnlyDisk:
            if (::mount(nullptr, QFile::encodeName(m_folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                m_skip = std::string("the small disk cannot be made read-only: ") + std::strerror(errno);
            break;
        case DiskFault::ReadOnlyFolder: ::chmod(QFile::encodeName(m_folder).constData(), 0555); break;
        case DiskFault::ReadOnlyFile: ::chmod(QFile::encodeName(Target()).constData(), 0444); break;
        case DiskFault::VanishedFolder: QDir(m_root.path()).rename("gone", "moved"); break;
        case DiskFault::FileSizeLimit: break;
        }
        if (m_skip.empty() && !Refuses())
            m_skip = std::string("this machine does not refuse a write to a ") + DiskFaultName(fault);
    }
    ~CFailingFolder()
    {
        ::chmod(QFile::encodeName(m_folder).constData(), 0755);
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    CFailingFolder(const CFailingFolder&) = delete;
    CFailingFolder& operator=(const CFailingFolder&) = delete;

    const std::string& SkipReason() const { return m_skip; }
    QString Target() const { return QDir(m_folder).filePath(m_name); }
    QString Folder() const { return m_folder; }

    // Makes the fault happen for what this thread does, and children it starts.
    class CArmed {
    public:
        explicit CArmed(DiskFault fault)
        {
            if (fault == DiskFault::FileSizeLimit)
                m_limit.emplace(kFileSizeLimit);
            if (fault == DiskFault::ReadOnlyFolder || fault == DiskFault::ReadOnlyFile)
                m_permissions.emplace();
        }

    private:
        std::optional<CFileSizeLimit> m_limit;
        std::optional<CPermissionsApply> m_permissions;
    };
    CArmed Arm() const { return CArmed(m_fault); }

    // The first words of the message, naming what happened.
    QString Cause() const
    {
        switch (m_fault) {
        case DiskFault::FullDisk: return "The disk is full";
        case DiskFault::ReadOnlyDisk: return "The disk is read-only";
        case DiskFault::FileSizeLimit: return "The file is too large to be written here";
        case DiskFault::ReadOnlyFolder: return "The folder does not permit writing";
        case DiskFault::ReadOnlyFile: return "The file is read-only";
        case DiskFault::VanishedFolder: return "The folder does not exist";
        }
        return {};
    }
    // The whole message of a save of Target() that this folder refused.
    QString Message() const
    {
        const bool oldThere = m_old && m_fault != DiskFault::VanishedFolder;
        return Cause() + ": " + Target() + (oldThere ? " was not saved; the file on disk is unchanged" : " was not saved");
    }

    // The folder holds what it held before the save, the old file byte for byte
    // (where it went, for a folder that went away), and nothing else.
    testing::AssertionResult Unchanged() const
    {
        const QString where = m_fault == DiskFault::VanishedFolder ? m_root.filePath("moved") : m_folder;
        if (m_fault == DiskFault::VanishedFolder && QFileInfo::exists(m_folder))
            return testing::AssertionFailure() << "the save made the vanished folder again";
        QSet<QString> expected = m_entries;
        if (m_fault == DiskFault::FullDisk)
            expected.insert("FILLER");
        if (const QSet<QString> now = Entries(where); now != expected)
            return testing::AssertionFailure() << "the folder holds " << QStringList(now.values()).join(", ").toStdString();
        if (!m_old)
            return testing::AssertionSuccess();
        QFile f(QDir(where).filePath(m_name));
        if (!f.open(QIODevice::ReadOnly))
            return testing::AssertionFailure() << "the old file is gone";
        const QByteArray now = f.readAll();
        if (now != *m_old)
            return testing::AssertionFailure() << "the old file has " << now.size() << " bytes, not its "
                                               << m_old->size();
        return testing::AssertionSuccess();
    }

private:
    static QSet<QString> Entries(const QString& folder)
    {
        const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        return QSet<QString>(names.begin(), names.end());
    }

    void Fill()
    {
        const int fd = ::open(QFile::encodeName(QDir(m_folder).filePath("FILLER")).constData(), O_WRONLY | O_CREAT, 0644);
        static const char zeros[65536] = {};
        while (fd >= 0 && ::write(fd, zeros, sizeof zeros) > 0) {
        }
        if (fd >= 0)
            ::close(fd);
    }

    // Whether a new file of more than the limit cannot be written in the folder now.
    bool Refuses() const
    {
        if (m_fault == DiskFault::VanishedFolder)
            return !QFileInfo::exists(m_folder);
        const CArmed armed = Arm();
        const QByteArray probe = QFile::encodeName(QDir(m_folder).filePath(".probe"));
        const QByteArray where = m_fault == DiskFault::ReadOnlyFile ? QFile::encodeName(Target()) : probe;
        const int fd = ::open(where.constData(), m_fault == DiskFault::ReadOnlyFile ? O_WRONLY : O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0)
            return true;
        static const char bytes[2 * kFileSizeLimit] = {};
        const bool refused = m_fault != DiskFault::ReadOnlyFile && ::write(fd, bytes, sizeof bytes) != ssize_t(sizeof bytes);
        ::close(fd);
        if (where == probe)
            ::unlink(probe.constData());
        return refused;
    }

    DiskFault m_fault;
    std::optional<QByteArray> m_old;
    QString m_name;
    QTemporaryDir m_root;
    QString m_folder;
    bool m_mounted = false;
    QSet<QString> m_entries;
    std::string m_skip;
};
