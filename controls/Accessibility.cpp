#include "Accessibility.h"

#include "ARButton.h"
#include "LinkLabel.h"
#include "TabStrip.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace {

const char* const kHidden = "tkwAccessibleHidden";
const char* const kRole = "tkwAccessibleRole";
const QString kAnnouncer = QStringLiteral("tkwAnnouncement");

bool isHidden(const QWidget* w)
{
    return w->property(kHidden).toBool();
}

// The children a screen reader sees: Qt's own choice less the hidden ones.
QList<QWidget*> shownChildren(const QWidget* parent)
{
    QList<QWidget*> shown;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow() && !isHidden(w))
            shown.append(w);
    }
    return shown;
}

// A window or container with a role of our choosing and without the
// children it hides.
class ContainerInterface : public QAccessibleWidget
{
public:
    ContainerInterface(QWidget* w, QAccessible::Role role)
        : QAccessibleWidget(w, role)
    {
    }

    int childCount() const override { return int(shownChildren(widget()).size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> children = shownChildren(widget());
        if (index < 0 || index >= children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(children.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        return int(shownChildren(widget()).indexOf(qobject_cast<QWidget*>(child->object())));
    }
};

class TabInterface : public QAccessibleWidget
{
public:
    explicit TabInterface(ARButton* tab)
        : QAccessibleWidget(tab, QAccessible::PageTab)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        const auto* strip = qobject_cast<TabStrip*>(widget()->parentWidget());
        s.selected = strip && strip->currentTab() == button();
        return s;
    }

    QStringList actionNames() const override
    {
        if (!widget()->isEnabled())
            return {};
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name == pressAction())
            button()->click(); // does nothing while the tab is disabled
        else
            QAccessibleWidget::doAction(name);
    }

private:
    ARButton* button() const { return static_cast<ARButton*>(widget()); }
};

class LinkInterface : public QAccessibleWidget
{
public:
    explicit LinkInterface(LinkLabel* link)
        : QAccessibleWidget(link, QAccessible::Link)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<LinkLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        if (!widget()->isEnabled())
            return {};
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name == pressAction()) {
            if (widget()->isEnabled())
                static_cast<LinkLabel*>(widget())->click();
        } else {
            QAccessibleWidget::doAction(name);
        }
    }
};

class LiveDisplayInterface : public QAccessibleWidget
{
public:
    explicit LiveDisplayInterface(QLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    // Read from the label at the moment of asking.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

// A drop-down list read by its own name ("Hours"), where Qt on this
// platform would read it by the item it shows ("0"); the item is its value.
class NamedComboInterface : public QAccessibleWidget
{
public:
    explicit NamedComboInterface(QComboBox* combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox)
    {
    }

    // The one child is the list that drops down.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == combo()->view() ? 0 : -1;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return combo()->currentText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = combo()->view()->isVisible();
        s.collapsed = !s.expanded;
        s.hasPopup = true;
        return s;
    }

    QStringList actionNames() const override
    {
        if (!widget()->isEnabled())
            return {};
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name == showMenuAction() || name == pressAction()) {
            if (widget()->isEnabled())
                combo()->showPopup();
        } else {
            QAccessibleWidget::doAction(name);
        }
    }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

// A notification that exists only to be spoken: not among its window's
// children, so a reader walking the window never meets it.
class AnnouncementInterface : public QAccessibleObject
{
public:
    explicit AnnouncementInterface(QObject* announcer)
        : QAccessibleObject(announcer)
    {
    }

    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(object()->parent()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? object()->property("text").toString() : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }
};

QAccessibleInterface* factory(const QString& key, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    // Only the most derived class decides; the walk up the classes then
    // reaches Qt's own interfaces unchanged.
    if (key != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto* w = static_cast<QWidget*>(object);
    if (auto* strip = qobject_cast<TabStrip*>(w))
        return new QAccessibleWidget(strip, QAccessible::PageTabList);
    if (auto* tab = qobject_cast<ARButton*>(w)) {
        if (qobject_cast<TabStrip*>(tab->parentWidget()))
            return new TabInterface(tab);
        return nullptr;
    }
    if (auto* link = qobject_cast<LinkLabel*>(w))
        return new LinkInterface(link);
    // Qt's own interfaces answer for QLabel and QComboBox first: these are
    // told apart by their classes.
    if (auto* combo = qobject_cast<NamedComboBox*>(w))
        return new NamedComboInterface(combo);
    if (auto* label = qobject_cast<LiveLabel*>(w))
        return new LiveDisplayInterface(label);
    const QVariant role = w->property(kRole);
    bool hidesChildren = false;
    for (QObject* o : w->children()) {
        if (o->isWidgetType() && isHidden(static_cast<QWidget*>(o)))
            hidesChildren = true;
    }
    if (role.isValid() || hidesChildren)
        return new ContainerInterface(w, role.isValid() ? QAccessible::Role(role.toInt()) : QAccessible::Client);
    return nullptr;
}

// Drops an interface Qt made before the widget was marked, so the next
// question gets the marked one.
void forgetInterface(QWidget* widget)
{
    if (!QAccessible::isActive())
        return;
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

} // namespace

namespace Accessibility {

void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(factory);
}

void hide(QWidget* widget)
{
    if (widget)
        widget->setProperty(kHidden, true);
}

void setRole(QWidget* widget, QAccessible::Role role)
{
    if (widget)
        widget->setProperty(kRole, int(role));
}

namespace {
std::function<void(QAccessibleEvent*)> g_testListener;
} // namespace

bool listening()
{
    return g_testListener || QAccessible::isActive();
}

void setListenerForTesting(std::function<void(QAccessibleEvent*)> listener)
{
    g_testListener = std::move(listener);
}

void send(QAccessibleEvent* event)
{
    if (g_testListener)
        g_testListener(event);
    else
        QAccessible::updateAccessibility(event);
}

void announce(QWidget* source, const QString& text)
{
    if (!source || !listening())
        return;
    QWidget* window = source->window();
    QObject* announcer = window->findChild<QObject*>(kAnnouncer, Qt::FindDirectChildrenOnly);
    if (!announcer) {
        announcer = new QObject(window);
        announcer->setObjectName(kAnnouncer);
        QAccessible::registerAccessibleInterface(new AnnouncementInterface(announcer));
    }
    announcer->setProperty("text", text);
    // Screen readers speak a notification when it starts to show.
    QAccessibleEvent event(announcer, QAccessible::ObjectShow);
    send(&event);
}

} // namespace Accessibility

LiveLabel::LiveLabel(const QString& meaning, QWidget* parent)
    : QLabel(parent)
{
    // A label without a name of its own sends a name change with every new
    // text; this one is read when asked for instead.
    setAccessibleName(meaning);
    setAccessibleDescription(meaning);
    forgetInterface(this);
}

NamedComboBox::NamedComboBox(const QString& name, QWidget* parent)
    : QComboBox(parent)
{
    setAccessibleName(name);
    forgetInterface(this);
}
