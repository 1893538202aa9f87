#pragma once

// Read-only files and folders as an operator's account meets them, also when the tests run as root:
// root writes into a read-only file unless the thread gives up its right to override file modes.

#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tapbill::test {

// While it lives, the calling thread honours file modes as any other account does (root's override
// of read and write permissions is suspended); the database of a test runs on that thread.
class FileModesHonoured
{
public:
    FileModesHonoured()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_changed = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~FileModesHonoured()
    {
        if (m_changed)
            syscall(SYS_capset, &m_header, m_saved);
    }
    FileModesHonoured(const FileModesHonoured &) = delete;
    FileModesHonoured &operator=(const FileModesHonoured &) = delete;

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_changed = false;
};

// A file or folder made read-only while the object lives (its permissions restored afterwards).
class ReadOnly
{
public:
    explicit ReadOnly(const QString &path)
        : m_path(path)
        , m_saved(QFile::permissions(path))
    {
        QFile::setPermissions(path, m_saved & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup
                                                | QFile::WriteOther));
    }
    ~ReadOnly() { QFile::setPermissions(m_path, m_saved); }
    ReadOnly(const ReadOnly &) = delete;
    ReadOnly &operator=(const ReadOnly &) = delete;

private:
    QString m_path;
    QFile::Permissions m_saved;
};

} // namespace tapbill::test
