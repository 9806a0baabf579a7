#pragma once

#include "AlarmTable.h"

#include <functional>
#include <optional>

// alarms.dat and the rules that keep it from ever losing an alarm:
// - saves replace the file atomically;
// - after a failed save the table is the truth: loading retries the save
//   instead of reading the old file over newer alarms;
// - a file that exists but cannot be read is never overwritten blindly;
// - lines a read had to skip are kept once in alarms.dat.bak before a save
//   drops them.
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
    // reason. Must not block: it runs inside the clock tick.
    using Reporter = std::function<void(const QString&)>;
    void setReporter(Reporter reporter) { m_reporter = std::move(reporter); }

    // File bytes for the table: Windows-1252 when every character fits, else
    // UTF-8; CRLF after every line; empty when no slot is used.
    static QByteArray serialize(const AlarmTable& table, const QLocale& locale = QLocale());
    struct Parsed {
        AlarmTable table;
        int dropped = 0;
    };
    static Parsed parse(const QByteArray& bytes);

private:
    enum class ReadState { Ok, Missing, Failed };
    ReadState readFile(QByteArray* bytes, QString* error) const;
    void report(const QString& message);
    void endEpisode() { m_reported = false; }
    // The table as it would be after writing and reading it back.
    static void normalize(AlarmTable& table);
    bool mergeUnreadFile(AlarmTable& table, QString* error);

    QString m_path;
    Reporter m_reporter;
    std::optional<QByteArray> m_known; // what the file held at our last read or write
    bool m_savePending = false;
    bool m_readBlocked = false;
    bool m_backupDue = false;
    bool m_reported = false;
    int m_dropped = 0;
};
