#pragma once

#include "MessageBoxes.h"

#include <QList>
#include <QString>

#include <functional>

// Answers every box at once and remembers it. Installs itself for its lifetime.
class FakeMessageBoxes final : public MessageBoxes
{
public:
    struct Shown {
        QString title;
        QString text;
        Icon icon;
        bool question;
    };

    FakeMessageBoxes() { MessageBoxes::setInstance(this); }
    ~FakeMessageBoxes() override { MessageBoxes::setInstance(nullptr); }

    QList<Shown> shown;
    QList<bool> answers; // Yes/No answers, taken in order; No when none is left
    // Runs while a box is "open", as the user's other events would.
    std::function<void()> whileOpen;

    void inform(QWidget*, const QString& title, const QString& text, Icon icon) override
    {
        shown.append({title, text, icon, false});
        if (whileOpen)
            whileOpen();
    }
    bool askYesNo(QWidget*, const QString& title, const QString& text, Icon icon) override
    {
        shown.append({title, text, icon, true});
        if (whileOpen)
            whileOpen();
        return answers.isEmpty() ? false : answers.takeFirst();
    }

    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
};
