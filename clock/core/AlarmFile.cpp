#include "AlarmFile.h"

#include "FileSystem.h"
#include "TextEncoding.h"

#include <QDebug>
#include <QDir>
#include <QSet>

AlarmFile::AlarmFile(const QString& path)
    : m_path(path)
{
}

QByteArray AlarmFile::serialize(const AlarmTable& table, const QLocale& locale)
{
    QString text;
    for (const QString& line : sortedAlarmLines(table, locale)) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return TextEncoding::encode(text);
}

AlarmFile::Parsed AlarmFile::parse(const QByteArray& bytes)
{
    Parsed parsed;
    const QString text = TextEncoding::decode(bytes);
    int slot = 0;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
            ++end;
        const QStringView line = QStringView(text).mid(start, end - start);
        // CR, LF and CRLF all end a line.
        start = end + 1;
        if (end < text.size() && text.at(end) == QLatin1Char('\r') && start < text.size()
            && text.at(start) == QLatin1Char('\n'))
            ++start;

        if (line.trimmed().isEmpty())
            continue;
        if (slot >= AlarmTable::Slots) {
            ++parsed.dropped;
            continue;
        }
        const std::optional<AlarmRecord> record = parseAlarmLine(line);
        if (!record) {
            ++parsed.dropped;
            continue;
        }
        parsed.table.set(slot, *record);
        if (slot == AlarmTable::UsableSlots) // slot 100 is never saved
            ++parsed.dropped;
        ++slot;
    }
    return parsed;
}

void AlarmFile::normalize(AlarmTable& table)
{
    table = parse(serialize(table)).table;
}

AlarmFile::ReadState AlarmFile::readFile(QByteArray* bytes, QString* error) const
{
    FileSystem& fs = FileSystem::instance();
    if (!fs.exists(m_path))
        return ReadState::Missing;
    return fs.readAll(m_path, bytes, error) ? ReadState::Ok : ReadState::Failed;
}

void AlarmFile::report(const QString& message)
{
    if (m_reported)
        return;
    m_reported = true;
    if (m_reporter)
        m_reporter(message);
    else
        qWarning().noquote() << message;
}

AlarmFile::LoadResult AlarmFile::load(AlarmTable& table)
{
    if (m_savePending && !save(table)) {
        normalize(table);
        return LoadResult::KeptUnsaved;
    }

    QByteArray bytes;
    QString error;
    switch (readFile(&bytes, &error)) {
    case ReadState::Missing:
        table.clear();
        m_known = QByteArray();
        m_readBlocked = false;
        m_backupDue = false;
        m_dropped = 0;
        return LoadResult::Missing;
    case ReadState::Failed:
        // Keep what we have: clearing the table would silence every alarm
        // for as long as the file stays unreadable.
        m_readBlocked = true;
        report(QStringLiteral("The alarm file %1 could not be read (%2). It will not be overwritten until it can be "
                              "read again.")
                   .arg(QDir::toNativeSeparators(m_path), error));
        normalize(table);
        return LoadResult::Unreadable;
    case ReadState::Ok:
        break;
    }

    Parsed parsed = parse(bytes);
    table = parsed.table;
    m_known = bytes;
    m_readBlocked = false;
    m_dropped = parsed.dropped;
    m_backupDue = parsed.dropped > 0;
    if (!m_savePending)
        endEpisode();
    return LoadResult::Read;
}

bool AlarmFile::mergeUnreadFile(AlarmTable& table, QString* error)
{
    QByteArray bytes;
    switch (readFile(&bytes, error)) {
    case ReadState::Failed:
        return false;
    case ReadState::Missing:
        bytes.clear();
        break;
    case ReadState::Ok:
        break;
    }
    m_readBlocked = false;
    if (m_known && *m_known == bytes)
        return true; // unchanged since we last saw it: the table already holds it

    // The file holds alarms we never saw (or saw differently): keep both
    // sides. An alarm in both is kept once.
    const Parsed parsed = parse(bytes);
    QSet<QString> present;
    for (const QString& line : sortedAlarmLines(table))
        present.insert(line);
    for (int i = 0; i < AlarmTable::UsableSlots; ++i) {
        if (!parsed.table.isUsed(i) || present.contains(alarmLine(parsed.table.record(i))))
            continue;
        const int slot = table.firstFreeSlot();
        if (slot < 0) {
            ++m_dropped;
            continue;
        }
        table.set(slot, parsed.table.record(i));
    }
    m_dropped += parsed.dropped;
    m_backupDue = m_dropped > 0;
    return true;
}

bool AlarmFile::save(AlarmTable& table)
{
    FileSystem& fs = FileSystem::instance();
    const QString shown = QDir::toNativeSeparators(m_path);
    QString error;

    if (m_readBlocked && !mergeUnreadFile(table, &error)) {
        m_savePending = true;
        report(QStringLiteral("The alarm file %1 could not be read (%2), so your changes were not saved. They are kept "
                              "while the program runs and saved as soon as the file can be read.")
                   .arg(shown, error));
        return false;
    }

    if (m_backupDue) {
        QByteArray old;
        const ReadState state = readFile(&old, &error);
        if (state == ReadState::Failed || (state == ReadState::Ok && !fs.writeAtomically(backupPath(), old, &error))) {
            m_savePending = true;
            report(QStringLiteral("The alarm file %1 holds lines that cannot be used, and the copy %2 that keeps them "
                                  "could not be written (%3). Your alarms are kept while the program runs.")
                       .arg(shown, QDir::toNativeSeparators(backupPath()), error));
            return false;
        }
        m_backupDue = false;
    }

    const QByteArray bytes = serialize(table);
    if (!fs.writeAtomically(m_path, bytes, &error)) {
        m_savePending = true;
        report(QStringLiteral("Your alarms could not be saved to %1 (%2). They are kept while the program runs, and "
                              "saving is tried again.")
                   .arg(shown, error));
        return false;
    }
    m_known = bytes;
    m_savePending = false;
    m_dropped = 0;
    endEpisode();
    return true;
}
