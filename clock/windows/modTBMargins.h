#pragma once

class QWidget;

// Inner margins of text boxes: the space kept between the frame and the text.
namespace modTBMargins {

// The widget that holds a control's text: the line edit of an editable combo
// box (nullptr for one that cannot be edited), the control itself otherwise.
QWidget* GetEditHandle(QWidget* control);

// Set the left or right margin, in pixels, of a line edit, an editable combo
// box or a RichTextBox; other controls are left alone. Counts from 32768 up
// (and below 0) are not accepted. True when the margin was set.
bool SetLeftMargin(QWidget* control, int pixels);
bool SetRightMargin(QWidget* control, int pixels);

} // namespace modTBMargins
