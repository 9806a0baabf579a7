#pragma once

#include <QString>

class QWidget;

// Every message box of both programs goes through here, so tests answer the
// boxes themselves. Texts are always shown as plain text: they may hold an
// alarm's message or a path.
class MessageBoxes
{
public:
    enum class Icon { None, Information, Warning, Critical, Question };

    virtual ~MessageBoxes() = default;

    // A modal box with OK only.
    virtual void inform(QWidget* parent, const QString& title, const QString& text, Icon icon = Icon::None) = 0;
    // A modal box with Yes and No; true when Yes was pressed.
    virtual bool askYesNo(QWidget* parent, const QString& title, const QString& text,
                          Icon icon = Icon::Question) = 0;

    static MessageBoxes& instance();
    // nullptr restores the real boxes; the caller keeps ownership.
    static void setInstance(MessageBoxes* boxes);
};

class QtMessageBoxes final : public MessageBoxes
{
public:
    void inform(QWidget* parent, const QString& title, const QString& text, Icon icon) override;
    bool askYesNo(QWidget* parent, const QString& title, const QString& text, Icon icon) override;
};
