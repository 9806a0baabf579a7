#include "TabStrip.h"

#include "ARButton.h"
#include "Accessibility.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QShortcut>

TabStrip::TabStrip(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // Ctrl+Shift+Tab arrives as Backtab; the shortcut map tries it as Tab too.
    auto* next = new QShortcut(this);
    next->setKeys({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)});
    next->setContext(Qt::WindowShortcut);
    connect(next, &QShortcut::activated, this, [this] { pressNeighbour(true); });
    auto* previous = new QShortcut(this);
    previous->setKeys(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)});
    previous->setContext(Qt::WindowShortcut);
    connect(previous, &QShortcut::activated, this, [this] { pressNeighbour(false); });
}

void TabStrip::addTab(ARButton* tab)
{
    if (!tab || m_tabs.contains(tab))
        return;
    m_tabs.append(tab);
    // One stop for Tab: the current tab. A click still gives any tab the focus.
    tab->setFocusPolicy(Qt::ClickFocus);
    tab->installEventFilter(this);
}

ARButton* TabStrip::currentTab() const
{
    return m_current >= 0 && m_current < m_tabs.size() ? m_tabs.at(m_current) : nullptr;
}

void TabStrip::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_tabs.size() || index == m_current)
        return;
    ARButton* previous = currentTab();
    m_current = index;
    if (previous)
        previous->setFocusPolicy(Qt::ClickFocus);
    ARButton* current = m_tabs.at(index);
    current->setFocusPolicy(Qt::StrongFocus);
    if (!QAccessible::isActive())
        return;
    // Read as the "selected" state of each tab.
    for (ARButton* tab : {previous, current}) {
        if (!tab)
            continue;
        QAccessibleEvent event(tab, QAccessible::Selection);
        QAccessible::updateAccessibility(&event);
    }
}

void TabStrip::pressNeighbour(bool forward)
{
    const int count = int(m_tabs.size());
    if (count == 0)
        return;
    const int step = forward ? 1 : count - 1;
    int index = m_current < 0 ? 0 : m_current;
    for (int i = 0; i < count; ++i) {
        index = (index + step) % count;
        if (m_tabs.at(index)->isEnabled()) {
            pressByKey(index);
            return;
        }
    }
}

void TabStrip::pressByKey(int index)
{
    QPointer<QWidget> before = QApplication::focusWidget();
    const bool onTab = before && m_tabs.contains(before.data());
    QPointer<ARButton> tab = m_tabs.at(index);
    tab->click();
    if (!tab || !tab->isEnabled())
        return;
    // A focus left on a hidden panel would be out of the user's reach.
    if (onTab || !before || !before->isVisible()) {
        tab->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    // The focus stays where it was, on a control beside the panels, so a
    // screen reader would hear nothing of the change: it is told, as it
    // reads a tab the focus lands on.
    if (Accessibility::listening()) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(tab.data());
        const QString name = iface ? iface->text(QAccessible::Name) : tab->text();
        Accessibility::announce(tab, name + QStringLiteral(" page tab"));
    }
}

bool TabStrip::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const int at = m_tabs.indexOf(qobject_cast<ARButton*>(watched));
    if (at < 0 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QWidget::eventFilter(watched, event);
    int step = 0;
    int target = -1;
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        step = -1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        step = 1;
        break;
    case Qt::Key_Home:
        target = 0;
        step = 1;
        break;
    case Qt::Key_End:
        target = int(m_tabs.size()) - 1;
        step = -1;
        break;
    default:
        return QWidget::eventFilter(watched, event);
    }
    // As in a tab bar: the arrows stop at the ends, and disabled tabs are passed over.
    for (int i = target >= 0 ? target : at + step; i >= 0 && i < m_tabs.size(); i += step) {
        if (m_tabs.at(i)->isEnabled()) {
            if (i != at)
                pressByKey(i);
            break;
        }
    }
    return true;
}
