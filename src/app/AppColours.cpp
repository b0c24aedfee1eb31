/*
 * Recolours a widget's palette with the panel scheme and fills its background so the colour shows.
 */
#include "AppColours.h"

#include <QPalette>
#include <QWidget>

namespace vidmora {

void apply_panel_colour(QWidget* widget) {
    QPalette palette = widget->palette();
    for (auto role : {QPalette::Window, QPalette::Button, QPalette::Base}) {
        palette.setColor(role, panel_colour());
    }
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        palette.setColor(role, panel_text_colour());
        // Overrides the Disabled group only; the call above set all groups.
        palette.setColor(QPalette::Disabled, role, panel_disabled_text_colour());
    }
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace vidmora
