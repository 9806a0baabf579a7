#pragma once

#include "AlarmTable.h"

#include <functional>
#include <optional>

// alarms.dat and the rules that keep it from ever losing an alarm:
// - saves replace the file atomically;
// - after a failed save the table is the truth: loading retries the save
//   instead of reading the old file over newer alarms;
// - a file that exists but cannot be read, or was never read, is never
//   overwritten blindly;
// - every line a read had to skip (damaged, or beyond the table) is
//   appended once to alarms.dat.bak, which is never rewritten, and the user
//   is told; a save that would drop such a line waits until it is kept.
class AlarmFile
{
public:
    enum class LoadResult {
        Read,        // the file was read into the table
        Missing,     // no file: the table is empty
        Unreadable,  // the file exists but could not be read: the table is kept
        KeptUnsaved, // a pending save failed again: the table is kept
    };

    explicit AlarmFile(const QString& path);

    QString path() const { return m_path; }
    QString backupPath() const { return m_path + QStringLiteral(".bak"); }

    LoadResult load(AlarmTable& table);
    // May add to the table alarms found in a file that could not be read before.
    bool save(AlarmTable& table);

    bool savePending() const { return m_savePending; }
    bool readBlocked() const { return m_readBlocked; }
    // Damaged lines and lines beyond the table in the last successful read.
    int droppedOnLastRead() const { return m_dropped; }

    // Called once per failure episode with a message naming the file and the
    // reason, and once per change of the file that leaves lines unread, with
    // their number and where they were kept. Must not block: it runs inside
    // the clock tick.
    using Reporter = std::function<void(const QString&)>;
    void setReporter(Reporter reporter) { m_reporter = std::move(reporter); }

    // File bytes for the table: Windows-1252 when every character fits, else
    // UTF-8; CRLF after every line; empty when no slot is used.
    static QByteArray serialize(const AlarmTable& table, const QLocale& locale = QLocale());
    struct Parsed {
        AlarmTable table;
        int dropped = 0;             // unreadable + beyond
        int beyond = 0;              // readable lines the table has no slot for
        QList<QByteArray> skipped;   // the dropped lines as the file held them, without line end
    };
    // The due numbers may use ".", "," or the locale's own separator, each
    // line on its own.
    static Parsed parse(const QByteArray& bytes, const QLocale& locale = QLocale());

private:
    enum class ReadState { Ok, Missing, Failed };
    static ReadState readFile(const QString& path, QByteArray* bytes, QString* error);
    void report(const QString& message);
    void endEpisode() { m_reported = false; }
    // The table as it would be after writing and reading it back.
    static void normalize(AlarmTable& table);
    bool mergeUnreadFile(AlarmTable& table, QString* error);
    void queueSkipped(const Parsed& parsed);
    // Appends the queued lines the backup does not hold yet; then tells the
    // user about the read that skipped them.
    bool keepSkipped(QString* error);
    QString backupFailure(const QString& error) const;

    QString m_path;
    Reporter m_reporter;
    std::optional<QByteArray> m_known; // what the file held at our last read or write
    bool m_savePending = false;
    bool m_readBlocked = false;
    bool m_reported = false;
    int m_dropped = 0;
    QList<QByteArray> m_unkept; // skipped lines not yet in the backup
    int m_tellUnreadable = 0;   // the skipping read the user is still to hear of
    int m_tellBeyond = 0;
};
