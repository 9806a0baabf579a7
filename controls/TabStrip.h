#pragma once

#include <QList>
#include <QWidget>

class ARButton;

// The row of tab buttons over a window's panels, one of them current. It
// draws nothing itself; the tabs paint their own colours. It gives them the
// keys of a tab bar: Tab reaches the current tab only, the arrow keys, Home
// and End press another one, and Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn and
// Ctrl+PgUp press the next or previous one from anywhere in the window.
class TabStrip : public QWidget
{
    Q_OBJECT

public:
    explicit TabStrip(QWidget* parent = nullptr);

    // The tab must be a child of the strip; tabs are kept in the order added.
    void addTab(ARButton* tab);
    const QList<ARButton*>& tabs() const { return m_tabs; }

    int currentIndex() const { return m_current; }
    ARButton* currentTab() const;
    // Marks the current tab, for the keys and for assistive technology; the
    // owner paints it. Nothing is pressed.
    void setCurrentIndex(int index);

    // Presses the next (or previous) enabled tab, round the end, as a click
    // does; the keyboard focus follows when it was on a tab or on a panel
    // that the press hid.
    void pressNeighbour(bool forward);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Presses tab i and moves the focus as a keyboard user expects.
    void pressByKey(int index);

    QList<ARButton*> m_tabs;
    int m_current = -1;
};
