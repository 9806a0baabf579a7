#include "ProcessLauncher.h"

#include <QProcess>

namespace {
ProcessLauncher* g_override = nullptr;
}

ProcessLauncher& ProcessLauncher::instance()
{
    static QtProcessLauncher real;
    return g_override ? *g_override : real;
}

void ProcessLauncher::setInstance(ProcessLauncher* launcher)
{
    g_override = launcher;
}

bool QtProcessLauncher::startDetached(const QString& program, const QStringList& arguments, QString* errorText)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // The child must not inherit our standard streams: a popup outlives the
    // clock and should not hold a terminal or a test's pipe open.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (process.startDetached())
        return true;
    if (errorText)
        *errorText = process.errorString();
    return false;
}
