/*
 * Sets a left or right text margin, in pixels, on an edit control: a combo box is first resolved
 * to its line edit, then a line edit or RichTextBox takes the margin, and any other widget, or a
 * value outside 0 to 32767, gets false.
 */
#include "modTBMargins.h"

#include "RichTextBox.h"

#include <QComboBox>
#include <QLineEdit>

namespace modTBMargins {
namespace {

constexpr int kMaxMargin = 32767;

enum class Side { Left, Right };

bool setMargin(QWidget* control, int pixels, Side side)
{
    if (pixels < 0 || pixels > kMaxMargin)
        return false;
    QWidget* edit = GetEditHandle(control);
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        QMargins m = line->textMargins();
        // Only the chosen side changes; the other three margins are kept as they were.
        side == Side::Left ? m.setLeft(pixels) : m.setRight(pixels);
        line->setTextMargins(m);
        return true;
    }
    if (auto* box = qobject_cast<RichTextBox*>(edit)) {
        side == Side::Left ? box->setLeftMargin(pixels) : box->setRightMargin(pixels);
        return true;
    }
    return false;
}

} // namespace

QWidget* GetEditHandle(QWidget* control)
{
    // A non-editable combo box has no line edit and returns null here, so setMargin reports false
    // for it.
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->lineEdit();
    return control;
}

bool SetLeftMargin(QWidget* control, int pixels)
{
    return setMargin(control, pixels, Side::Left);
}

bool SetRightMargin(QWidget* control, int pixels)
{
    return setMargin(control, pixels, Side::Right);
}

} // namespace modTBMargins
