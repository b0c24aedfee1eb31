/*
 * Paints a Progress cell as a rounded bar in the colour of the row's state, filled to the share
 * that row_state_fill takes from the state and the cell text, with that text centred over it.
 * Cells with no state role are painted the standard way. The style first draws the selection and
 * focus background without text. The text is then drawn twice, each pass clipped to one part of
 * the bar, so that it contrasts with what lies under it. sizeHint leaves room for the inset around
 * the bar.
 */
#include "ProgressCellDelegate.h"

#include "RowState.h"

#include <QApplication>
#include <QPainter>

namespace vidmora {

namespace {
// The bar sits this many pixels inside the cell on every side; sizeHint adds the same amount back
// on both sides.
constexpr int kInset = 3;
constexpr int kRadius = 3;

// Black or white, whichever reads better on `background`.
QColor text_on(const QColor& background) {
    // Weighted brightness of the background, from 0 to 1: pure yellow (1, 1, 0) gives 0.886, above
    // 0.6, so black text; pure blue gives 0.114, so white text.
    const double luminance =
        0.299 * background.redF() + 0.587 * background.greenF() + 0.114 * background.blueF();
    return luminance > 0.6 ? QColor(Qt::black) : QColor(Qt::white);
}
} // namespace

void ProgressCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const QVariant stateValue = index.data(kStateRole);
    // A cell with no state stored is painted as an ordinary cell.
    if (!stateValue.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    const QString text = cell.text;
    // The selection and focus backgrounds as the style draws them, without the text.
    cell.text.clear();
    const QWidget* widget = cell.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    const auto state = static_cast<RowState>(stateValue.toInt());
    const QColor colour = row_state_colour(state);
    const QRect bar = option.rect.adjusted(kInset, kInset, -kInset, -kInset);
    const int fill = row_state_fill(state, text);
    // Integer arithmetic on a percentage: a 200 px bar at fill 50 gets a 100 px filled part, and
    // fill 0 gives an empty one.
    const QRect filled(bar.left(), bar.top(), bar.width() * fill / 100, bar.height());
    const QColor track = cell.palette.color(QPalette::Base);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(colour);
    painter->setBrush(track);
    // Shrunk by one pixel on the right and bottom so that, with antialiasing off, the outline
    // stays inside the bar rectangle.
    painter->drawRoundedRect(bar.adjusted(0, 0, -1, -1), kRadius, kRadius);
    // At fill 0 only the outlined track is drawn.
    if (filled.width() > 0) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
        painter->drawRoundedRect(filled, kRadius, kRadius);
    }
    // The text in the colour that reads on what lies under each part of it.
    painter->setFont(cell.font);
    // First pass: only the filled part, in the contrast colour. Second pass: from just right of
    // the filled part to the end of the bar, in the palette's text colour. At fill 0,
    // filled.right() is left minus one, so the second clip covers the whole bar.
    painter->setClipRect(filled);
    painter->setPen(text_on(colour));
    painter->drawText(bar, Qt::AlignCenter, text);
    painter->setClipRect(QRect(filled.right() + 1, bar.top(), bar.width(), bar.height()));
    painter->setPen(cell.palette.color(QPalette::Text));
    painter->drawText(bar, Qt::AlignCenter, text);
    painter->restore();
}

QSize ProgressCellDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    // Adds the inset on both sides in each direction, so the text still fits inside the bar.
    return QStyledItemDelegate::sizeHint(option, index) + QSize(2 * kInset, 2 * kInset);
}

} // namespace vidmora
