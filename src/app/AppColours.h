#pragma once

#include <QColor>

class QWidget;

namespace vidmora {

// The one colour of the main window's scheme (red 188, green 196, blue 218), which the
// wait and information windows copy when they are activated.
inline QColor panel_colour() {
    return QColor(188, 196, 218);
}

// The text on the scheme colour. The panels are light whatever the desktop's theme, so
// their text is fixed too: a dark theme's light text would vanish on them.
inline QColor panel_text_colour() {
    return QColor(0, 0, 0);
}

// Text of a control that is off, still readable on the scheme colour.
inline QColor panel_disabled_text_colour() {
    return QColor(88, 94, 110);
}

// Gives a widget the scheme colour as its background and button colour, so panels,
// labels, check boxes and tool buttons (normal, pressed and hover alike) all show it,
// with the scheme's text colours in every state.
void apply_panel_colour(QWidget* widget);

} // namespace vidmora
