#pragma once

#include <QTextEdit>

// The rich-text box of the Help window: a read-only text view whose text keeps
// an inner margin on the left and on the right. The margins belong to the box,
// not to its document, so they stay when new content is loaded; between them
// and the frame the box keeps its white text background.
class RichTextBox : public QTextEdit
{
    Q_OBJECT

public:
    explicit RichTextBox(QWidget* parent = nullptr);

    int leftMargin() const { return m_left; }
    void setLeftMargin(int pixels);
    int rightMargin() const { return m_right; }
    void setRightMargin(int pixels);

private:
    void applyMargins();

    int m_left = 0;
    int m_right = 0;
};
