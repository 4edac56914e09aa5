/*
 * Renews or adds one entry in an XML bookmark list by streaming the old text through a reader into
 * a writer. AddToRecentlyUsed takes the existing list, or an empty one where there is none, and
 * lets ListUpdate copy it into a QSaveFile. ListUpdate changes the bookmark whose href matches or,
 * where none did, adds one just before the root closes. Only the commit after a complete copy
 * replaces the list, so the earlier returns leave the old one as it was.
 */
#include "RecentlyUsed.h"

#include "Clock.h"
#include "OwnFiles.h"

#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString bookmarkNs = QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString mimeNs = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
const QString applicationName = QStringLiteral("Zielwerk");

// GLib's form: UTC with microseconds.
QString timeStamp()
{
    // The clock gives local time, so it is converted first. Qt gives milliseconds, and the three
    // zeros fill them up to microseconds: 42 ms is written as .042000Z.
    return CurrentDateTime().toUTC().toString(u"yyyy-MM-ddTHH:mm:ss.zzz000Z");
}

void writeApplication(QXmlStreamWriter &out, const QString &now, int count)
{
    out.writeEmptyElement(bookmarkNs, QStringLiteral("application"));
    out.writeAttribute(QStringLiteral("name"), applicationName);
    out.writeAttribute(QStringLiteral("exec"), QStringLiteral("'zielwerk %u'"));
    out.writeAttribute(QStringLiteral("modified"), now);
    out.writeAttribute(QStringLiteral("count"), QString::number(count));
}

void writeBookmark(QXmlStreamWriter &out, const QString &href, const QString &mimeType,
                   const QString &now)
{
    out.writeStartElement(QStringLiteral("bookmark"));
    out.writeAttribute(QStringLiteral("href"), href);
    out.writeAttribute(QStringLiteral("added"), now);
    out.writeAttribute(QStringLiteral("modified"), now);
    out.writeAttribute(QStringLiteral("visited"), now);
    out.writeStartElement(QStringLiteral("info"));
    out.writeStartElement(QStringLiteral("metadata"));
    out.writeAttribute(QStringLiteral("owner"), QStringLiteral("http://freedesktop.org"));
    // An empty element opens no level, so the four end calls below close applications, metadata,
    // info and bookmark.
    out.writeEmptyElement(mimeNs, QStringLiteral("mime-type"));
    out.writeAttribute(QStringLiteral("type"), mimeType);
    out.writeStartElement(bookmarkNs, QStringLiteral("applications"));
    writeApplication(out, now, 1);
    out.writeEndElement();
    out.writeEndElement();
    out.writeEndElement();
    out.writeEndElement();
}

// Copies the list token by token; the bookmark of href gets new times and
// Zielwerk's application entry, and one is added at the end where none was.
class ListUpdate
{
public:
    ListUpdate(QXmlStreamWriter &out, QString href, QString mimeType)
        : m_out(out), m_href(std::move(href)), m_mimeType(std::move(mimeType)), m_now(timeStamp())
    {
    }

    bool copy(QXmlStreamReader &in)
    {
        // The document's start and end are left out because the caller writes its own; a copied
        // start would give a second XML declaration.
        while (!in.atEnd()) {
            in.readNext();
            if (in.isStartElement())
                startElement(in);
            else if (in.isEndElement())
                endElement(in);
            else if (!in.isStartDocument() && !in.isEndDocument() && !in.hasError())
                m_out.writeCurrentToken(in);
        }
        return !in.hasError();
    }

private:
    void startElement(QXmlStreamReader &in)
    {
        const bool bookmark = in.name() == u"bookmark" && in.namespaceUri().isEmpty();
        if (bookmark && in.attributes().value(QLatin1String("href")) == m_href) {
            m_inOurs = true;
            m_found = true;
            QXmlStreamAttributes attributes = in.attributes();
            m_out.writeStartElement(QStringLiteral("bookmark"));
            // Copied one by one so that the added time and unknown attributes survive; a modified
            // or visited that is absent is not put in.
            for (const QXmlStreamAttribute &attribute : std::as_const(attributes)) {
                const bool renewed =
                    attribute.name() == u"modified" || attribute.name() == u"visited";
                m_out.writeAttribute(attribute.name().toString(),
                                     renewed ? m_now : attribute.value().toString());
            }
            return;
        }
        if (m_inOurs && in.namespaceUri() == bookmarkNs && in.name() == u"application" &&
            in.attributes().value(QLatin1String("name")) == applicationName) {
            m_applicationSeen = true;
            // A count of 4 becomes 5; a missing or unreadable one reads as 0 and becomes 1.
            writeApplication(m_out, m_now,
                             in.attributes().value(QLatin1String("count")).toInt() + 1);
            // The entry was written as an empty element, so its end must not reach endElement,
            // which would close one level too many.
            in.skipCurrentElement();
            return;
        }
        m_out.writeCurrentToken(in);
    }

    void endElement(QXmlStreamReader &in)
    {
        // Runs before the end tag is written, so that the new entry lands inside applications.
        if (m_inOurs && in.namespaceUri() == bookmarkNs && in.name() == u"applications" &&
            !m_applicationSeen)
            writeApplication(m_out, m_now, 1);
        if (m_inOurs && in.name() == u"bookmark" && in.namespaceUri().isEmpty())
            m_inOurs = false;
        // Only at the end of the root is it certain that no bookmark matched; the new one must go
        // in before the root is closed.
        if (in.name() == u"xbel" && !m_found)
            writeBookmark(m_out, m_href, m_mimeType, m_now);
        m_out.writeEndElement();
    }

    QXmlStreamWriter &m_out;
    const QString m_href;
    const QString m_mimeType;
    // Taken once, so the times written in one update are equal.
    const QString m_now;
    bool m_inOurs = false;
    bool m_found = false;
    bool m_applicationSeen = false;
};

// Used as if read from disk, so a first entry takes the same way as later ones. The root declares
// both namespaces for the elements added below it.
const QByteArray emptyList = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<xbel version=\"1.0\"\n"
                             "      xmlns:bookmark=\"http://www.freedesktop.org/standards/"
                             "desktop-bookmarks\"\n"
                             "      xmlns:mime=\"http://www.freedesktop.org/standards/"
                             "shared-mime-info\"\n"
                             "></xbel>\n";

} // namespace

QString RecentlyUsedPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/recently-used.xbel");
}

bool AddToRecentlyUsed(const QString &path, const QString &mimeType, QString *error)
{
    const QString listPath = RecentlyUsedPath();
    QByteArray old = emptyList;
    QFile oldFile(listPath);
    if (oldFile.exists()) {
        if (!oldFile.open(QIODevice::ReadOnly)) {
            *error = oldFile.errorString();
            return false;
        }
        old = oldFile.readAll();
    }
    // As GLib makes it: for the user alone.
    const QByteArray encoded = QFile::encodeName(listPath);
    // The last slash is kept because only steps that end in one are created. With 0 own steps,
    // directories already there keep their modes.
    if (!MakePrivateDirectory(encoded.left(encoded.lastIndexOf('/') + 1), 0, error))
        return false;
    QSaveFile file(listPath);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    QXmlStreamWriter out(&file);
    out.writeStartDocument();
    QXmlStreamReader in(old);
    ListUpdate update(out, QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded()), mimeType);
    if (!update.copy(in)) {
        *error = QStringLiteral("%1 ist keine Liste zuletzt benutzter Dateien (%2)")
                     .arg(listPath, in.errorString());
        return false;
    }
    out.writeEndDocument();
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
