#pragma once

class QWidget;

// Gives the window's ButtonPlus buttons the button-face colour, except on
// Windows XP with a visual-style theme active, where they keep the tooltip
// background they were designed with. A null window does nothing.
void SetButtonColours(QWidget* window);
