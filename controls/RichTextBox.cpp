#include "RichTextBox.h"

#include <QTextDocument>

namespace {
// Keeps the first and last lines off the frame, as rich edit boxes do.
constexpr int kTopBottomMargin = 2;
} // namespace

RichTextBox::RichTextBox(QWidget* parent)
    : QTextEdit(parent)
{
    setReadOnly(true);
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // The margins alone decide where the text starts.
    document()->setDocumentMargin(0);
    // The margin strips are part of the box, so they take its text background.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    applyMargins();
}

void RichTextBox::setLeftMargin(int pixels)
{
    m_left = qMax(0, pixels);
    applyMargins();
}

void RichTextBox::setRightMargin(int pixels)
{
    m_right = qMax(0, pixels);
    applyMargins();
}

void RichTextBox::applyMargins()
{
    setViewportMargins(m_left, kTopBottomMargin, m_right, kTopBottomMargin);
}
