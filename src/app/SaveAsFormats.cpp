/*
 * Turns the output format table into Save As texts: one function lists the labels in table order,
 * the other fills a combo box with them and adds tool tips.
 */
#include "SaveAsFormats.h"

#include "download/convert/OutputFormat.h"

#include <QComboBox>

namespace vidmora {

QStringList save_as_formats() {
    QStringList labels;
    for (const OutputFormat& format : OutputFormats()) {
        labels.append(QString::fromUtf8(format.label));
    }
    return labels;
}

void add_save_as_formats(QComboBox& list) {
    for (const OutputFormat& format : OutputFormats()) {
        list.addItem(QString::fromUtf8(format.label));
        // A note that is an empty string gives the item no tool tip.
        if (*format.note != '\0') {
            list.setItemData(list.count() - 1, QString::fromUtf8(format.note), Qt::ToolTipRole);
        }
    }
}

} // namespace vidmora
