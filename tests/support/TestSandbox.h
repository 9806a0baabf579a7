#pragma once

#include <QTemporaryDir>

#include <memory>

// Points HOME and every XDG folder at a fresh temporary folder before Qt
// reads them, so no test can touch the real user's files or /etc (CI runs
// as root). Lives for the whole test process.
class TestSandbox
{
public:
    TestSandbox();
    QString root() const { return m_dir.path(); }
    QString home() const;
    QString configHome() const;
    QString configDirs() const;
    QString dataHome() const;

private:
    QTemporaryDir m_dir;
};

TestSandbox& testSandbox();

// A test's deadline in ms for what another process or a real timer does,
// scaled by TKW_TEST_SLOWDOWN: more time on a slow build or a busy machine.
int testDeadline(int msecs);

// Makes `id` the process's local time zone (TZ) for its lifetime, then puts
// back the one before. isValid() is false, and the test should fail, when the
// system does not know the zone: a row meant for a daylight-saving change
// must never pass in UTC by accident.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const QByteArray& id);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;
    bool isValid() const { return m_valid; }

private:
    QByteArray m_before;
    bool m_hadBefore = false;
    bool m_valid = false;
};

// Whether local time now follows the zone `id` as the time-zone database has
// it, in winter and in summer.
bool localZoneIs(const QByteArray& id);

// A fresh start for one test of the clock: en_US, an empty temporary folder
// as program and data folder, the program's state reset, no settings file.
std::unique_ptr<QTemporaryDir> freshProgramFolder();

// Like QTEST_MAIN, but the sandbox is in place before the application exists.
#define TKW_TEST_MAIN(TestObject)                                                                                      \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        testSandbox();                                                                                                 \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
