#pragma once

#include <QColor>

class QWidget;

namespace vidmora {

// The one colour of the main window's scheme (red 188, green 196, blue 218), which the
// wait and information windows copy when they are activated.
inline QColor panel_colour() {
    return QColor(188, 196, 218);
}

// Gives a widget the scheme colour as its background and button colour, so panels,
// labels, check boxes and tool buttons (normal, pressed and hover alike) all show it.
void apply_panel_colour(QWidget* widget);

} // namespace vidmora
