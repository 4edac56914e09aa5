#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QtEndian>

#include <sys/stat.h>

// A deploy manifest's bytes built field by field from the layout documented
// in DeployManifest.h, apart from the code that writes them, so that tests
// can forge one (any version, any path) and notice a change of the format.
class ManifestBytes
{
public:
    ManifestBytes(quint32 version, const QByteArray &projectPath) : m_version(version)
    {
        m_bytes = "ZWDM";
        u32(version).text(projectPath);
    }

    // A file entry with the state st of a file as it is now.
    ManifestBytes &file(const QByteArray &path, const struct stat &st, bool written = true)
    {
        m_files << entry(path, st, written);
        return *this;
    }
    ManifestBytes &directory(const QByteArray &path)
    {
        m_directories << path;
        return *this;
    }

    QByteArray bytes() const
    {
        ManifestBytes out = *this;
        out.u32(quint32(m_files.size()));
        for (const QByteArray &file : m_files)
            out.m_bytes += file;
        out.u32(quint32(m_directories.size()));
        for (const QByteArray &directory : m_directories)
            out.text(directory);
        return out.m_bytes + QCryptographicHash::hash(out.m_bytes, QCryptographicHash::Sha1);
    }

private:
    ManifestBytes &u32(quint32 value)
    {
        m_bytes += QByteArray(4, '\0');
        qToBigEndian(value, m_bytes.data() + m_bytes.size() - 4);
        return *this;
    }
    ManifestBytes &u64(quint64 value)
    {
        m_bytes += QByteArray(8, '\0');
        qToBigEndian(value, m_bytes.data() + m_bytes.size() - 8);
        return *this;
    }
    ManifestBytes &text(const QByteArray &data)
    {
        u32(quint32(data.size()));
        m_bytes += data;
        return *this;
    }

    QByteArray entry(const QByteArray &path, const struct stat &st, bool written) const
    {
        ManifestBytes out(*this);
        out.m_bytes.clear();
        out.text(path).u64(st.st_dev).u64(st.st_ino).u64(quint64(st.st_size));
        out.u64(quint64(st.st_mtim.tv_sec) * 1000000000 + quint64(st.st_mtim.tv_nsec));
        out.u64(quint64(st.st_ctim.tv_sec) * 1000000000 + quint64(st.st_ctim.tv_nsec));
        if (m_version >= 2)
            out.m_bytes += char(written ? 1 : 0);
        return out.m_bytes;
    }

    quint32 m_version;
    QByteArray m_bytes;
    QList<QByteArray> m_files;
    QList<QByteArray> m_directories;
};
