/*
 * Keeps the alarm table and its file in step: load() parses the file into the table, and save()
 * serializes the table and replaces the file through FileSystem. m_known holds the bytes last read
 * or written. save() first merges any file it has not read, or could not read, into the table;
 * load() first retries a pending save, so an older file never overwrites newer alarms. Lines a
 * parse cannot place are queued in m_unkept, and keepSkipped() appends them to the .bak file
 * before any write and tells the user. report() speaks once per failure episode, until
 * endEpisode() resets it after a clean load or save.
 */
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
    // Lines come back sorted by due moment, each ended with CRLF; an empty table gives empty text.
    for (const QString& line : sortedAlarmLines(table, locale)) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return TextEncoding::encode(text);
}

AlarmFile::Parsed AlarmFile::parse(const QByteArray& bytes, const QLocale& locale)
{
    Parsed parsed;
    TextEncoding::Encoding encoding = TextEncoding::Encoding::Windows1252;
    const QString text = TextEncoding::decode(bytes, &encoding);
    // Both decodings give back the very bytes they were made from.
    const auto skip = [&](QStringView line) {
        ++parsed.dropped;
        parsed.skipped.append(
            encoding == TextEncoding::Encoding::Utf8 ? line.toUtf8() : TextEncoding::toWindows1252(line));
    };
    int slot = 0;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
            ++end;
        const QStringView line = QStringView(text).mid(start, end - start);
        // CR, LF and CRLF all end a line.
        start = end + 1;
        // After CR, start points at the next character; a following LF is swallowed so CRLF ends
        // one line, not two.
        if (end < text.size() && text.at(end) == QLatin1Char('\r') && start < text.size()
            && text.at(start) == QLatin1Char('\n'))
            ++start;

        // Blank lines, including the empty one between LF and CR, neither fill a slot nor count as
        // skipped.
        if (line.trimmed().isEmpty())
            continue;
        const std::optional<AlarmRecord> record = parseAlarmLine(line, locale);
        if (!record) {
            skip(line);
            continue;
        }
        // Readable lines past the usable slots are counted in both beyond and dropped and queued
        // for the backup. Slot keeps counting, so a later readable line is never placed earlier
        // than the ones before it.
        if (slot >= AlarmTable::UsableSlots) { // slot 100 is filled but never saved
            ++parsed.beyond;
            skip(line);
        }
        if (slot < AlarmTable::Slots)
            parsed.table.set(slot, *record);
        ++slot;
    }
    return parsed;
}

void AlarmFile::normalize(AlarmTable& table)
{
    // Writes and reads back in memory so the table matches what a later load of a saved file would
    // give.
    table = parse(serialize(table)).table;
}

AlarmFile::ReadState AlarmFile::readFile(const QString& path, QByteArray* bytes, QString* error)
{
    FileSystem& fs = FileSystem::instance();
    if (!fs.exists(path))
        return ReadState::Missing;
    return fs.readAll(path, bytes, error) ? ReadState::Ok : ReadState::Failed;
}

void AlarmFile::report(const QString& message)
{
    // Further failures stay silent until endEpisode() clears m_reported.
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
    // A save pending after a failure means the table is newer than the file. If the save fails
    // again, the file is not read. If it succeeds, the file just written is read back below.
    if (m_savePending && !save(table)) {
        normalize(table);
        return LoadResult::KeptUnsaved;
    }

    QByteArray bytes;
    QString error;
    switch (readFile(m_path, &bytes, &error)) {
    case ReadState::Missing:
        // No file ends any earlier block or skip count, and m_known is cleared, so the next save
        // writes without merging.
        table.clear();
        m_known = QByteArray();
        m_readBlocked = false;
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

    const Parsed parsed = parse(bytes);
    table = parsed.table;
    // An unchanged file was read before: its skipped lines are kept already,
    // and the user has heard of them.
    if (m_known != bytes)
        queueSkipped(parsed);
    m_known = bytes;
    m_readBlocked = false;
    m_dropped = parsed.dropped;
    // m_known is updated even when the backup fails, so the same bytes are not queued twice. The
    // lines stay in m_unkept for the next try.
    if (!keepSkipped(&error)) {
        report(backupFailure(error));
        return LoadResult::Read;
    }
    // A pending save keeps its episode open, so its failures stay reported once.
    if (!m_savePending)
        endEpisode();
    return LoadResult::Read;
}

void AlarmFile::queueSkipped(const Parsed& parsed)
{
    m_unkept += parsed.skipped;
    // The unreadable count is dropped minus beyond. For example, 3 dropped with 1 beyond gives 2
    // unreadable and 1 beyond.
    m_tellUnreadable += parsed.dropped - parsed.beyond;
    m_tellBeyond += parsed.beyond;
}

namespace {
QSet<QByteArray> linesOf(const QByteArray& bytes)
{
    QSet<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes.at(end) != '\r' && bytes.at(end) != '\n')
            ++end;
        // Splits on CR or LF alone, so CRLF also yields an empty entry, which no queued line
        // matches.
        lines.insert(bytes.mid(start, end - start));
        start = end + 1;
    }
    return lines;
}
} // namespace

bool AlarmFile::keepSkipped(QString* error)
{
    if (!m_unkept.isEmpty()) {
        QByteArray old;
        if (readFile(backupPath(), &old, error) == ReadState::Failed)
            return false;
        // Appended, never rewritten: lines kept by an earlier read stay until
        // the user removes them.
        QSet<QByteArray> kept = linesOf(old);
        QByteArray added;
        // A backup without a final line end gets one first, so the first appended line does not
        // join its last line.
        if (!old.isEmpty() && !old.endsWith('\n') && !old.endsWith('\r'))
            added = "\r\n";
        bool any = false;
        // Skips lines the backup holds already and duplicates within the queue itself.
        for (const QByteArray& line : std::as_const(m_unkept)) {
            if (kept.contains(line))
                continue;
            kept.insert(line);
            added += line + "\r\n";
            any = true;
        }
        if (any && !FileSystem::instance().append(backupPath(), added, error))
            return false;
        // Cleared only after a successful append, so a failed append is tried again on the next
        // load or save.
        m_unkept.clear();
    }
    const int total = m_tellUnreadable + m_tellBeyond;
    if (total == 0)
        return true;
    const auto lines
        = [](int n) { return n == 1 ? QStringLiteral("1 line") : QString::number(n) + QStringLiteral(" lines"); };
    const QString beyond = QStringLiteral(" did not fit among the ") + QString::number(AlarmTable::UsableSlots)
        + QStringLiteral(" alarms the clock holds");
    // For example, 2 unreadable and 1 beyond give "2 lines of the alarm file F could not be read,
    // and 1 more did not fit among the N alarms the clock holds. They were kept in F.bak."
    QString message = lines(m_tellUnreadable > 0 ? m_tellUnreadable : m_tellBeyond)
        + QStringLiteral(" of the alarm file ") + QDir::toNativeSeparators(m_path);
    if (m_tellUnreadable > 0) {
        message += QStringLiteral(" could not be read");
        if (m_tellBeyond > 0)
            message += QStringLiteral(", and ") + QString::number(m_tellBeyond) + QStringLiteral(" more") + beyond;
    } else {
        message += beyond;
    }
    message += (total == 1 ? QStringLiteral(". It was kept in ") : QStringLiteral(". They were kept in "))
        + QDir::toNativeSeparators(backupPath()) + QLatin1Char('.');
    m_tellUnreadable = 0;
    m_tellBeyond = 0;
    // Sent directly, not through report(): each change of the file that skips lines is told, even
    // during a failure episode.
    if (m_reporter)
        m_reporter(message);
    else
        qWarning().noquote() << message;
    return true;
}

QString AlarmFile::backupFailure(const QString& error) const
{
    return QStringLiteral("The alarm file %1 holds lines that cannot be used, and the copy %2 that keeps them could "
                          "not be written (%3). Your alarms are kept while the program runs.")
        .arg(QDir::toNativeSeparators(m_path), QDir::toNativeSeparators(backupPath()), error);
}

bool AlarmFile::mergeUnreadFile(AlarmTable& table, QString* error)
{
    QByteArray bytes;
    // A missing file merges as empty: nothing is added, and the block is lifted.
    switch (readFile(m_path, &bytes, error)) {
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
    // Alarms already in the table are matched by their written line text, so a file alarm
    // identical in every field is not added twice.
    QSet<QString> present;
    for (const QString& line : sortedAlarmLines(table))
        present.insert(line);
    for (int i = 0; i < AlarmTable::UsableSlots; ++i) {
        if (!parsed.table.isUsed(i) || present.contains(alarmLine(parsed.table.record(i))))
            continue;
        const int slot = table.firstFreeSlot();
        // When the table is full, an alarm from the file is counted as beyond and queued for the
        // backup instead of being lost.
        if (slot < 0) {
            ++m_dropped;
            ++m_tellBeyond;
            m_unkept.append(TextEncoding::encode(alarmLine(parsed.table.record(i))));
            continue;
        }
        table.set(slot, parsed.table.record(i));
    }
    m_dropped += parsed.dropped;
    queueSkipped(parsed);
    return true;
}

bool AlarmFile::save(AlarmTable& table)
{
    FileSystem& fs = FileSystem::instance();
    const QString shown = QDir::toNativeSeparators(m_path);
    QString error;

    // A file this program has neither read nor written holds alarms the table
    // lacks (a save before the first load): they are merged in, never
    // written over.
    if ((m_readBlocked || !m_known) && !mergeUnreadFile(table, &error)) {
        m_savePending = true;
        report(QStringLiteral("The alarm file %1 could not be read (%2), so your changes were not saved. They are kept "
                              "while the program runs and saved as soon as the file can be read.")
                   .arg(shown, error));
        return false;
    }

    // Skipped lines reach the backup before the file that held them is replaced; if they cannot,
    // nothing is written.
    if (!keepSkipped(&error)) {
        m_savePending = true;
        report(backupFailure(error));
        return false;
    }

    // A failed write leaves m_known as it was, and m_savePending makes the next load retry this
    // save.
    const QByteArray bytes = serialize(table);
    if (!fs.writeAtomically(m_path, bytes, &error)) {
        m_savePending = true;
        report(QStringLiteral("Your alarms could not be saved to %1 (%2). They are kept while the program runs, and "
                              "saving is tried again.")
                   .arg(shown, error));
        return false;
    }
    // A later load finds these same bytes and does not queue their skipped lines again.
    m_known = bytes;
    m_savePending = false;
    m_dropped = 0;
    endEpisode();
    return true;
}
