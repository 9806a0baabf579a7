#pragma once

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QString>

#include <functional>

// What a screen reader is told about the windows beyond what Qt tells it by
// itself: the tab strip as a page tab list, links as links, displays that
// change with every tick, controls it must not see, and one-off
// announcements. Nothing here changes what is drawn, and nothing runs while
// no assistive technology listens: the interfaces are made only when asked for.
namespace Accessibility {

// Lets Qt ask for the interfaces below. Called by each window that uses
// them; the first call installs, later ones do nothing.
void install();

// Never shown to assistive technology: a control for the program's own use,
// or a rule or picture that is decoration only.
void hide(QWidget* widget);

// A plain window or container read as another role (a window, a pane, an alert).
void setRole(QWidget* widget, QAccessible::Role role);

// Whether an assistive technology listens, and the events sent to it. A
// test can listen in their place (Qt drops events while no one listens).
bool listening();
void send(QAccessibleEvent* event);
void setListenerForTesting(std::function<void(QAccessibleEvent*)> listener);

// Says the text once, as a notification a screen reader speaks at once,
// attributed to the source's window. Does nothing when no one listens.
void announce(QWidget* source, const QString& text);

} // namespace Accessibility

// A label whose text changes with every tick (the time, the stopwatch, the
// countdown): its name is the text shown at the moment it is read, and no
// change is sent. Its meaning ("Current time") is its description.
class LiveLabel : public QLabel
{
    Q_OBJECT

public:
    LiveLabel(const QString& meaning, QWidget* parent);
};

// A drop-down list read by its name ("Hours"), where Qt on this platform
// reads it by the item it shows ("0"); the item is its value.
class NamedComboBox : public QComboBox
{
    Q_OBJECT

public:
    NamedComboBox(const QString& name, QWidget* parent);
};
