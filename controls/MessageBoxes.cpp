/*
 * Routes message boxes through one replaceable object. instance() returns a test's object once
 * installed, otherwise a QtMessageBoxes made on first use; that one builds a modal QMessageBox
 * with plain-text formatting and runs it with exec() until it is answered.
 */
#include "MessageBoxes.h"

#include <QMessageBox>

namespace {

MessageBoxes* g_override = nullptr;

// Icon::None maps to NoIcon, as does any value the switch does not list.
QMessageBox::Icon toQt(MessageBoxes::Icon icon)
{
    switch (icon) {
    case MessageBoxes::Icon::Information:
        return QMessageBox::Information;
    case MessageBoxes::Icon::Warning:
        return QMessageBox::Warning;
    case MessageBoxes::Icon::Critical:
        return QMessageBox::Critical;
    case MessageBoxes::Icon::Question:
        return QMessageBox::Question;
    case MessageBoxes::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

MessageBoxes& MessageBoxes::instance()
{
    static QtMessageBoxes real;
    return g_override ? *g_override : real;
}

void MessageBoxes::setInstance(MessageBoxes* boxes)
{
    g_override = boxes;
}

void QtMessageBoxes::inform(QWidget* parent, const QString& title, const QString& text, Icon icon)
{
    QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtMessageBoxes::askYesNo(QWidget* parent, const QString& title, const QString& text, Icon icon)
{
    QMessageBox box(toQt(icon), title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    // Yes is the default button, so Enter answers Yes; any result other than Yes returns false.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}
