#pragma once

#include "ProcessLauncher.h"

#include <QList>

// Records every start instead of starting anything. Installs itself for its lifetime.
class FakeProcessLauncher final : public ProcessLauncher
{
public:
    struct Start {
        QString program;
        QStringList arguments;
    };

    FakeProcessLauncher() { ProcessLauncher::setInstance(this); }
    ~FakeProcessLauncher() override { ProcessLauncher::setInstance(nullptr); }

    QList<Start> starts;
    bool fails = false; // true: every start is refused

    bool startDetached(const QString& program, const QStringList& arguments, QString* errorText) override
    {
        starts.append({program, arguments});
        if (fails && errorText)
            *errorText = QStringLiteral("No such file or directory");
        return !fails;
    }
};
