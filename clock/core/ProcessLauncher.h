#pragma once

#include <QString>
#include <QStringList>

// Starts other programs. Tests install a fake one that records the starts.
class ProcessLauncher
{
public:
    virtual ~ProcessLauncher() = default;

    // Starts the program directly, without a shell, and does not wait for it.
    // False, with the reason in errorText, when it could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments, QString* errorText) = 0;

    static ProcessLauncher& instance();
    // nullptr restores the real launcher; the caller keeps ownership.
    static void setInstance(ProcessLauncher* launcher);
};

class QtProcessLauncher final : public ProcessLauncher
{
public:
    bool startDetached(const QString& program, const QStringList& arguments, QString* errorText) override;
};
