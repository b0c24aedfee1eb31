/*
 * Paints the Video cell with the default delegate when it has no speed text. Otherwise it shortens
 * the title to leave room and draws the speed right-aligned in the same text area, in the colour
 * the title text would get.
 */
#include "VideoCellDelegate.h"

#include <QApplication>
#include <QPainter>

namespace vidmora {

namespace {
// Space between the shortened title and the speed, and after the speed.
constexpr int kGap = 8;
constexpr int kMargin = 3;
} // namespace

void VideoCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const QString speed = index.data(kSpeedRole).toString();
    if (speed.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    const QWidget* widget = cell.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    const QRect textArea = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget);
    // The room for the speed is its text width plus the right margin. A 60 px speed gives 63, and
    // the title is elided to the text-area width minus 63 minus the 8 px gap.
    const int speedWidth = cell.fontMetrics.horizontalAdvance(speed) + kMargin;
    cell.text = cell.fontMetrics.elidedText(cell.text, Qt::ElideRight,
                                            textArea.width() - speedWidth - kGap);
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    const QPalette::ColorGroup group =
        cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    // Selected rows use the highlighted text colour, so the speed stays readable on the selection
    // background.
    const QPalette::ColorRole role =
        cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
    // save and restore keep the font and pen set here from leaking into later painting.
    painter->save();
    painter->setFont(cell.font);
    painter->setPen(cell.palette.color(group, role));
    painter->drawText(textArea.adjusted(0, 0, -kMargin, 0), Qt::AlignRight | Qt::AlignVCenter,
                      speed);
    painter->restore();
}

} // namespace vidmora
